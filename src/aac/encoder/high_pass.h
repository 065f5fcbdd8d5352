// The second-order filter in front of the transient detector.
#pragma once

#include <cstdint>

#include "common/kernel.h"

namespace vemo::aac {

// Q31. The numerator is b0, b1, b0. The feedback terms are added, which gives 16 dB of gain at the Nyquist
// frequency.
namespace high_pass {
inline constexpr int32_t b0 = 0x372FC7F3;   // 0.4311457
inline constexpr int32_t b1 = -0x6E5F8FE6;  // -0.8622913
inline constexpr int32_t a1 = -0x40EAE0C1;  // -0.5071679
inline constexpr int32_t a2 = 0x1BD43F0C;   // 0.2174147
}  // namespace high_pass

namespace portable {

// Filters 1,024 samples in transposed direct form II, whose two words are `state`. The output wraps.
void zaace_hpf(int32_t* state, const int16_t* input, int16_t* output);

}  // namespace portable

namespace neon {
decltype(portable::zaace_hpf) zaace_hpf;
}

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::aac
