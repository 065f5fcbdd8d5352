// Describes, reads and seeks in the tracks of an MP4 file.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/handle.h"
#include "support/memory_file.h"
#include "vemo/mp4.h"

namespace {

// Each sample is read into a buffer of exactly the length that a query gave, so that an overrun shows.
void read_samples(zmp4fds_ctx* stream, int count) {
  constexpr uint32_t largest_buffer = 1 << 19;
  for (; count > 0; --count) {
    uint32_t needed = 0;
    int64_t start = 0;
    int64_t end = 0;
    if (zmp4fds_get_frm(stream, nullptr, 0, &needed, &start, &end) != ZMP4FD_OK) return;
    // A round whose count is a multiple of seven, or whose sample exceeds 512 KiB, gets only 16
    // bytes, which brings ZMP4FD_TOO_SMALL within reach. Of 100 rounds, 14 do so by their count
    // (98, 91, down to 7). An empty sample still gets one byte, so that the pointer is not null.
    const uint32_t size = count % 7 == 0 || needed > largest_buffer ? 16 : std::max(needed, 1U);
    std::vector<uint8_t> buffer(size);
    uint32_t length = 0;
    const int result = zmp4fds_get_frm(stream, buffer.data(), size, &length, &start, &end);
    if (result != ZMP4FD_OK && result != ZMP4FD_TOO_SMALL) return;
    // This holds for ZMP4FD_TOO_SMALL as well: the length reported is the one needed, not the one
    // that fitted.
    if (length != needed) std::abort();
  }
}

void describe(zmp4fd_ctx* demuxer, int track) {
  uint32_t length = 0;
  zmp4fd_get_format(demuxer, track, nullptr, &length);
  std::vector<uint8_t> format(length);
  zmp4fd_get_format(demuxer, track, format.data(), &length);

  int32_t needed = 0;
  uint32_t count = 0;
  // The query gives the table's size twice: `needed` is the room to pass to the second call,
  // `count` the number of entries to allocate.
  zmp4fd_get_idx_table(demuxer, track, nullptr, 0, &needed, &count);
  std::vector<zmp4fds_idx_entry> key_frames(count);
  zmp4fd_get_idx_table(demuxer, track, key_frames.data(), needed, &needed, &count);
}

void exercise(zmp4fds_ctx* stream, int64_t duration) {
  read_samples(stream, 100);
  int64_t actual = 0;
  for (const int mode : {0, 1, 2, 3}) {
    // Each mode gets a target of its own: a duration of 1200 gives 1199, 600, 400 and 300.
    const int64_t target = mode == 0 ? duration - 1 : duration / (mode + 1);
    zmp4fds_seek(stream, &target, &actual, mode);
    read_samples(stream, 3);
    zmp4fds_seek(stream, nullptr, &actual, mode);
  }
  const int64_t start = 0;
  zmp4fds_seek(stream, &start, &actual, ZMP4FDS_SEEK_TIME);
  read_samples(stream, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int most_tracks = 3;
  vemo::test::MemoryFile file({data, size});
  zmp4fd_file_info info;
  const vemo::Scoped<zmp4fd_ctx, zmp4fd_delete> demuxer(zmp4fd_create(file.table(), 0, &info, nullptr));
  // `demuxer` is tested first, so that `info` is read only after a successful open.
  for (int track = 0; demuxer && track < std::min(info.track_count, most_tracks); ++track) {
    describe(demuxer.get(), track);
    const vemo::Scoped<zmp4fds_ctx, zmp4fds_close> stream(zmp4fds_open(demuxer.get(), track, nullptr));
    if (stream) exercise(stream.get(), info.duration);
  }
  return 0;
}
