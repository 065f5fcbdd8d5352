/*
 * Fills memory one 32-bit word at a time, with the larger passes expressed as several of 32 bytes.
 */
#include "common/bytes.h"
#include "common/fill_kernels.h"

namespace vemo::fill::portable {

void passes_of_32(uint8_t* destination, uint32_t pattern, int passes) {
  // Eight words make a pass; counting in ptrdiff_t keeps the product from overflowing an int.
  for (ptrdiff_t word = 0; word < ptrdiff_t{8} * passes; ++word) store_le(destination + 4 * word, pattern);
}

void passes_of_64(uint8_t* destination, uint32_t pattern, int passes) {
  passes_of_32(destination, pattern, 2 * passes);
}

void passes_of_128(uint8_t* destination, uint32_t pattern, int passes) {
  passes_of_32(destination, pattern, 4 * passes);
}

}  // namespace vemo::fill::portable
