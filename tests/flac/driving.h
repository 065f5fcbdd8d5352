// The reader and the decoder, as their tests drive them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/handle.h"
#include "support/fixtures.h"
#include "support/memory_file.h"
#include "vemo/flac.h"

namespace vemo::test {

struct Frame {
  // Times are in units of 100 ns, so 192 samples at 48 kHz last 40000.
  int64_t start;
  int64_t end;
  ByteVector bytes;

  bool operator==(const Frame&) const = default;
  // GoogleTest calls this when a comparison fails, which keeps the message short.
  friend void PrintTo(const Frame& frame, std::ostream* out) {
    *out << frame.bytes.size() << " bytes at " << frame.start;
  }
};

struct Reader {
  explicit Reader(Bytes bytes, int64_t duration_hint = 0)
      : file(bytes), handle(zflacfd_create(file.table(), &duration_hint, &info, &result)) {}

  std::optional<Frame> next() {
    uint32_t length = 0;
    Frame frame{};
    result = zflacfd_get_frm(handle.get(), buffer.data(), buffer.size(), &length, &frame.start, &frame.end);
    // On any other result the frame is dropped and the code stays in result for the caller.
    if (result != ZFLACFD_OK) return std::nullopt;
    frame.bytes.assign(buffer.begin(), buffer.begin() + length);
    return frame;
  }

  std::vector<Frame> rest() {
    std::vector<Frame> frames;
    // A failed create or read ends the loop, but a frame that is too long is only counted. The end
    // is tested after a read and not here, so that rest() can run again after a seek while result
    // still holds ZFLACFD_END.
    while (result >= ZFLACFD_OK || result == ZFLACFD_FRAME_TOO_LONG) {
      if (std::optional<Frame> frame = next()) frames.push_back(std::move(*frame));
      too_long += result == ZFLACFD_FRAME_TOO_LONG;
      if (result == ZFLACFD_END) break;
    }
    return frames;
  }

  int64_t seek(int64_t target) {
    int64_t reached = -1;
    EXPECT_EQ(zflacfd_seek(handle.get(), &target, &reached), ZFLACFD_OK);
    return reached;
  }

  ByteVector stream_header() const {
    ByteVector header(ZFLAC_STREAM_HEADER_SIZE);
    EXPECT_EQ(zflacfd_get_fmt(handle.get(), header.data(), nullptr), ZFLACFD_OK);
    return header;
  }

  // The order matters. info and result come before handle, or their initialisers would wipe what
  // zflacfd_create() wrote, and handle is destroyed before the file it reads.
  MemoryFile file;
  zflacfd_info info{};
  int32_t result = 1;  // of create or of the last read
  Scoped<zflacfd_ctx, zflacfd_delete> handle;
  ByteVector buffer = ByteVector(1 << 18);
  int too_long = 0;
};

inline constexpr zflacd_cfg as_stream = {1, 0, 0, 0};

struct Decoder {
  explicit Decoder(const zflacd_cfg& config = as_stream, size_t room = 1 << 12) : slots(8, ByteVector(room)) {
    // This must precede zflacd_create(), which is why handle is set in the body.
    zflac_init();
    handle.reset(zflacd_create(&config, &error));
  }

  int decode(ByteVector bytes) {
    const zcmn_bs_buf input{bytes.data(), static_cast<uint32_t>(bytes.size())};
    // The slots are not cleared between calls, so only the part that output() returns belongs to
    // the latest one.
    pcm = {};
    for (size_t i = 0; i < slots.size(); ++i) pcm.data[i] = slots[i].data();
    return zflacd_decode(handle.get(), &input, &pcm, &status);
  }

  Bytes output(int slot = 0) const { return Bytes(slots[slot]).first(pcm.bytes[slot]); }

  std::vector<ByteVector> slots;
  int32_t error = 1;
  Scoped<zflacd_ctx, zflacd_delete> handle;
  zcmn_pcm_buf pcm{};
  zflacd_dec_stat status{};
};

}  // namespace vemo::test
