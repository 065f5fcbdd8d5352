#pragma once

#include <cstdint>

#include "common/kernel.h"

namespace vemo::fill {

namespace portable {
// Each stores `pattern` over `passes` passes of that many bytes, at any alignment.
void passes_of_128(uint8_t* destination, uint32_t pattern, int passes);
void passes_of_64(uint8_t* destination, uint32_t pattern, int passes);
void passes_of_32(uint8_t* destination, uint32_t pattern, int passes);
}  // namespace portable

namespace neon {
decltype(portable::passes_of_128) passes_of_128;
decltype(portable::passes_of_64) passes_of_64;
decltype(portable::passes_of_32) passes_of_32;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::fill
