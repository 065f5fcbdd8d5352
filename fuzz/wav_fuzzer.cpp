/*
 * Opens the input as a WAV file and, after seeking to each of four targets, the extremes of
 * int64_t among them, reads 4,096-byte blocks until a read returns something other than ZWAVD_OK.
 */
#include "common/handle.h"
#include "support/memory_file.h"
#include "vemo/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vemo::test::MemoryFile file({data, size});
  zwavd_info info = {};
  const vemo::Scoped<zwavd_ctx, zwavd_delete> reader(zwavd_create(file.table(), &info, nullptr));
  for (const int64_t target : {int64_t{0}, info.duration / 2, INT64_MAX, INT64_MIN}) {
    uint8_t block[4096];
    uint32_t length = 0;
    int64_t start = 0;
    int64_t end = 0;
    zwavd_seek(reader.get(), &target, &start);
    while (zwavd_get_frm(reader.get(), block, sizeof block, &length, &start, &end) == ZWAVD_OK) continue;
  }
  return 0;
}
