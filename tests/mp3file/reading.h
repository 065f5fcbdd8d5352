// Driving the MP3 reader from the tests.
#pragma once

#include <optional>
#include <string>

#include "common/handle.h"
#include "support/memory_file.h"
#include "vemo/mp3file.h"

namespace vemo::test {

struct Mp3Frame {
  std::vector<uint8_t> bytes;
  int64_t start;
  int64_t end;
};

class Mp3File {
 public:
  explicit Mp3File(Bytes bytes)
      : file(bytes), reader_(zmp123fd_create(file.table(), &hint_, &info, &error)) {}

  std::optional<Mp3Frame> next(bool consume = true) {
    Mp3Frame frame = {std::vector<uint8_t>(ZMP123FD_MAX_FRAME_BYTES)};
    uint32_t length = 0;
    if (zmp123fd_get_frm(reader_.get(), consume ? frame.bytes.data() : nullptr, ZMP123FD_MAX_FRAME_BYTES,
                         &length, &frame.start, &frame.end) != ZMP123FD_OK) {
      return std::nullopt;
    }
    frame.bytes.resize(length);
    return frame;
  }

  int count_frames() {
    int count = 0;
    while (next()) ++count;
    return count;
  }

  // The time reached.
  std::optional<int64_t> seek(int64_t target) {
    int64_t reached = 0;
    return zmp123fd_seek(reader_.get(), &target, &reached) == ZMP123FD_OK ? std::optional(reached)
                                                                          : std::nullopt;
  }

  MemoryFile file;
  zmp123fd_info info = {};
  int32_t error = 0;

 private:
  const int64_t hint_ = 0;
  Scoped<zmp123fd_ctx, zmp123fd_delete> reader_;
};

}  // namespace vemo::test
