// Reads every stream of a file, with seeks of all modes in between.
#include <vector>

#include "support/memory_file.h"
#include "vemo/ogg.h"

namespace {

void read_packets(zoggds_ctx* stream, uint32_t buffer_size, int count) {
  std::vector<uint8_t> buffer(buffer_size);
  uint32_t length = 0;
  int64_t start = 0;
  int64_t end = 0;
  zoggds_get_frm(stream, nullptr, 0, &length, &start, &end);
  // A packet that is too long does not end the loop, since the 20-byte buffer used after seeks is
  // meant to be too small for many packets. Even then the reported length must stay within the
  // buffer.
  for (int result = ZOGGD_OK; count > 0 && (result == ZOGGD_OK || result == ZOGGD_TOO_LONG); --count) {
    result = zoggds_get_frm(stream, buffer.data(), buffer_size, &length, &start, &end);
    if (length > buffer_size) __builtin_trap();
  }
}

void exercise(zoggd_ctx* file, int32_t index, int64_t duration) {
  uint32_t size = 0;
  zoggd_get_format(file, index, nullptr, &size);
  // The temporary vector lives until the end of the full expression, so its memory is valid
  // throughout the call.
  zoggd_get_format(file, index, std::vector<uint8_t>(size).data(), &size);

  zoggds_ctx* stream = zoggds_open(file, index, nullptr);
  read_packets(stream, 16384, 200);
  // Five targets in three modes make fifteen seeks, each from where the last reads stopped.
  for (int64_t target : {duration / 2, duration, INT64_MAX, duration / 8, int64_t{-1}}) {
    for (const int mode : {ZOGGD_SEEK_TIME, ZOGGD_SEEK_NEXT_KEY, ZOGGD_SEEK_PREVIOUS_KEY}) {
      int64_t reached = 0;
      zoggds_seek(stream, &target, &reached, mode);
      read_packets(stream, 20, 3);
    }
  }
  zoggds_close(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vemo::test::MemoryFile bytes({data, size});
  const int64_t duration_hint = size % 4 == 0 ? 600'000'000 : 0;
  // Zeroed, so that the loop below finds no streams if a failed open leaves it untouched.
  zoggd_file_info info = {};
  zoggd_ctx* file = zoggd_create(bytes.table(), &duration_hint, &info, nullptr);
  for (uint32_t index = 0; index < info.stream_count; ++index) exercise(file, index, info.duration);
  zoggd_delete(file);
  return 0;
}
