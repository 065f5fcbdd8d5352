/*
 * Opens the input as a file under one of five hints, asks for the format, reads up to 300 frames,
 * then seeks to ordinary and out-of-range targets with up to two reads after each. Reading stops
 * at the first result other than ZAACFD_OK. A frame longer than its buffer, or one that ends
 * before it starts, traps.
 */
#include <cstdint>
#include <vector>

#include "common/handle.h"
#include "support/memory_file.h"
#include "vemo/aacfile.h"

namespace {

void read_some(zaacfd_ctx* reader, int count) {
  static std::vector<uint8_t> buffer(ZAACFD_MAX_FRAME_BYTES);
  uint32_t length = 0;
  int64_t start = 0;
  int64_t end = 0;
  zaacfd_get_frm(reader, nullptr, 0, &length, nullptr, nullptr);
  while (count-- > 0 &&
         zaacfd_get_frm(reader, buffer.data(), buffer.size(), &length, &start, &end) == ZAACFD_OK) {
    if (length > buffer.size() || end < start) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int64_t hints[] = {ZAACFD_SCAN_ALL, ZAACFD_SCAN_START, 1, INT64_MAX, INT64_MIN};
  const vemo::test::MemoryFile file({data, size});
  zaacfd_info info;
  // The input's size picks the hint: 7 bytes give hints[2], which is 1.
  const vemo::Scoped<zaacfd_ctx, zaacfd_delete> reader(
      zaacfd_create(file.table(), &hints[size % std::size(hints)], &info, nullptr));
  if (!reader) return 0;
  uint8_t config[2];
  zaacfd_get_fmt(reader.get(), config, sizeof config, nullptr);
  read_some(reader.get(), 300);
  for (const int64_t target : {int64_t{1'000'000}, int64_t{60'000'000}, INT64_MAX, int64_t{-1}}) {
    int64_t reached = 0;
    zaacfd_seek(reader.get(), &target, &reached);
    read_some(reader.get(), 2);
  }
  return 0;
}
