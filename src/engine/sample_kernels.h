// The engine's two loops over every sample.
#pragma once

#include <cstdint>

#include "common/kernel.h"

namespace vemo::engine {

namespace portable {
uint64_t sum_of_squares(const int16_t* samples, int count);
// Packs the first of each of `count` pairs at the front, in place.
void keep_first_of_two(int16_t* samples, int count);
}  // namespace portable

namespace neon {
decltype(portable::sum_of_squares) sum_of_squares;
decltype(portable::keep_first_of_two) keep_first_of_two;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::engine
