// The loops over one transition, which reaches `half` samples, a multiple of 4, to either side of a boundary.
#pragma once

#include <cstdint>

#include "wma/transform_kernels.h"

namespace vemo::wma {

// Of coefficients, and of samples until they are finished.
inline constexpr int coef_frac_bits = 5;

// The overlap of a, from the previous block, and b, from the current, is a cos[i] - b sin[i] at
// boundary[-half + i] and a sin[i] + b cos[i] at boundary[half - 1 - i].
namespace portable {
// In place: a and b are those two samples. The results lose their fraction bits.
void zwmad_ola_mono(int32_t* boundary, int half, Rotations window);
void zwmad_ola_stereo(int32_t* first_boundary, int32_t* second_boundary, int half, Rotations window);

// a is previous[half - 1 - i] and b is current[i].
void zwmad_ola_v3_dct_no_flip_loop(const int32_t* previous, const int32_t* current, int32_t* boundary,
                                   int half, Rotations window);
// a is previous[i] and b is current[half - 1 - i]; they may be the samples that are written.
decltype(zwmad_ola_v3_dct_no_flip_loop) zwmad_ola_v3_dct_flip_loop;

// Multiplies boundary[-half + i] by before[i] and boundary[half - 1 - i] by after[i], both Q31 and positive.
void zwmad_app_win_loop(int32_t* boundary, int half, const int32_t* before, const int32_t* after);
}  // namespace portable

namespace neon {
decltype(portable::zwmad_ola_mono) zwmad_ola_mono;
decltype(portable::zwmad_ola_stereo) zwmad_ola_stereo;
decltype(portable::zwmad_ola_v3_dct_flip_loop) zwmad_ola_v3_dct_flip_loop, zwmad_ola_v3_dct_no_flip_loop;
decltype(portable::zwmad_app_win_loop) zwmad_app_win_loop;
}  // namespace neon

}  // namespace vemo::wma
