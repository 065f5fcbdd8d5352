/*
 * Reads the input to its end, then seeks to targets inside and outside the file. Once the reader
 * has opened, every seek must succeed, and the frame after it must start exactly where the seek
 * said it landed.
 */
#include <cstdint>
#include <vector>

#include "common/handle.h"
#include "support/memory_file.h"
#include "vemo/flac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vemo::test::MemoryFile file({data, size});
  zflacfd_info info;
  const vemo::Scoped<zflacfd_ctx, zflacfd_delete> reader(
      zflacfd_create(file.table(), nullptr, &info, nullptr));
  if (!reader) return 0;

  static std::vector<uint8_t> buffer(4096);
  uint32_t length = 0;
  int64_t start = 0;
  int64_t end = 0;
  // Only ZFLACFD_END stops this loop, so the reader has to get there whatever errors it meets on
  // the way.
  while (zflacfd_get_frm(reader.get(), buffer.data(), buffer.size(), &length, &start, &end) != ZFLACFD_END) {
  }
  for (const int64_t target : {info.duration / 2, end / 3, INT64_MAX, int64_t{0}, INT64_MIN}) {
    int64_t reached = 0;
    if (zflacfd_seek(reader.get(), &target, &reached) != ZFLACFD_OK) __builtin_trap();
    const int result = zflacfd_get_frm(reader.get(), nullptr, 0, &length, &start, &end);
    if (result != ZFLACFD_OK || start != reached) __builtin_trap();
  }
  return 0;
}
