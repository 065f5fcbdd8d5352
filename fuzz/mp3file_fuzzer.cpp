// The MP3 reader with its tag parsers: opens the input, then reads, peeks and seeks.

#include <cstdlib>

#include "common/handle.h"
#include "support/memory_file.h"
#include "vemo/mp3file.h"

namespace {

// Reads until `count` calls are made or one fails. Every seventh call, beginning with the fourth,
// passes no buffer, so peeks fall between reads; their length and times must satisfy the same
// check.
void read_frames(zmp123fd_ctx* reader, int count) {
  uint8_t frame[ZMP123FD_MAX_FRAME_BYTES];
  for (int i = 0; i < count; ++i) {
    uint32_t length = 0;
    int64_t start = 0;
    int64_t end = 0;
    if (zmp123fd_get_frm(reader, i % 7 == 3 ? nullptr : frame, sizeof frame, &length, &start, &end) != 0)
      return;
    if (length > sizeof frame || end < start) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vemo::test::MemoryFile file({data, size});
  const int64_t hint = 0;
  zmp123fd_info info = {};
  const vemo::Scoped<zmp123fd_ctx, zmp123fd_delete> reader(
      zmp123fd_create(file.table(), &hint, &info, nullptr));
  if (!reader) return 0;

  read_frames(reader.get(), 4000);
  for (const int64_t target : {info.duration / 2, int64_t{0}, info.duration, INT64_MAX, INT64_MIN}) {
    int64_t reached = 0;
    zmp123fd_seek(reader.get(), &target, &reached);
    // Eight calls are enough to include one peek, at i = 3, with reads on both sides of it.
    read_frames(reader.get(), 8);
  }
  return 0;
}
