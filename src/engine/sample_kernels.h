// The engine's two loops over every sample.
#pragma once

#include <cstdint>

#include "common/kernel.h"

namespace vemo::engine {

namespace portable {
uint64_t sum_of_squares(const int16_t* samples, int count);
// Copies the first of each of `count` pairs. `samples` may be `pairs`.
void keep_first_of_two(const int16_t* pairs, int count, int16_t* samples);
}  // namespace portable

namespace neon {
decltype(portable::sum_of_squares) sum_of_squares;
decltype(portable::keep_first_of_two) keep_first_of_two;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::engine
