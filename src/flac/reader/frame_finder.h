#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/buffered_file.h"
#include "flac/format.h"

namespace vemo::flac {

struct FramePlace {
  int64_t position = 0;
  int64_t number = 0;
};

struct Frame : FramePlace {
  Bytes bytes;  // in the file's buffer
};

// A frame states no length: it reaches to the next header of the same kind.
class FrameFinder {
 public:
  explicit FrameFinder(BufferedFile& file) : file_(file) {}

  // The frames lie between the file's position and its end. False without memory.
  [[nodiscard]] bool prepare(uint32_t max_frame_size);

  int64_t file_size() const { return file_size_; }

  // Moves forward to the next frame that starts before `limit`.
  std::optional<Frame> zflacfd_find_frm(int64_t limit = INT64_MAX);

  // The file's last frame header. The position is kept.
  std::optional<FramePlace> last_frame();

 private:
  std::optional<size_t> measure(const CodedHeader& header);
  std::optional<FramePlace> zflacfd_find_prev_frm(int64_t end);

  BufferedFile& file_;
  int64_t begin_ = 0;
  int64_t file_size_ = 0;
  size_t max_frame_size_ = 0;
  size_t window_ = 0;  // how far the next header is looked for
  std::optional<FramePlace> last_frame_;
};

}  // namespace vemo::flac
