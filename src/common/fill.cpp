/*
 * Fills memory with a repeated 32-bit pattern, or with zeros, by turning a size into a number of
 * fixed passes for the kernels. The entry points differ mainly in what they do with a size that is
 * not a whole number of passes.
 */
#include <algorithm>
#include <cstring>

#include "common/fill_kernels.h"
#include "vemo/memory.h"

namespace {

namespace kernel = vemo::fill::kernel;

uint8_t* bytes(void* destination) { return static_cast<uint8_t*>(destination); }

void fill_remainder(void* destination, uint32_t pattern, int32_t count, int pass_bytes) {
  const int remainder = count % pass_bytes;
  // For 100 bytes in passes of 64, the last 36 are set here. They get only the low byte of the
  // pattern, so they continue it only if its four bytes are equal.
  if (remainder > 0)
    std::memset(bytes(destination) + count - remainder, static_cast<uint8_t>(pattern), remainder);
}

}  // namespace

void zcmn_mset_x128(void* destination, uint32_t pattern, int32_t count) {
  if (!destination) return;
  // Rounds up: 129 bytes take two passes and store 256, and a count of 0 still stores 128. The
  // destination must have room for that.
  kernel::passes_of_128(bytes(destination), pattern, (std::max(count, 1) - 1) / 128 + 1);
}

void zcmn_mset_x64(void* destination, uint32_t pattern, int32_t count) {
  if (!destination) return;
  // Rounds down: of 200 bytes, the last 72 stay untouched.
  kernel::passes_of_128(bytes(destination), pattern, count / 128);
}

void zcmn_mset_x64a(void* destination, uint32_t pattern, int32_t count) {
  if (!destination) return;
  kernel::passes_of_64(bytes(destination), pattern, count / 64);
  fill_remainder(destination, pattern, count, 64);
}

void zcmn_mset_x32(void* destination, uint32_t pattern, int32_t count) {
  if (!destination) return;
  vemo::fill::portable::passes_of_32(bytes(destination), pattern, count / 32);
}

void zcmn_mset_x32ax4(void* destination, uint32_t pattern, int32_t count) {
  if (!destination) return;
  kernel::passes_of_32(bytes(destination), pattern, count / 32);
  fill_remainder(destination, pattern, count, 32);
}

void zcmn_mclr_x64(void* destination, int32_t words) {
  // The count is in words, rounded down to a multiple of 64: 100 words clear 256 bytes.
  if (destination && words > 0) std::memset(destination, 0, sizeof(uint32_t) * (words - words % 64));
}
