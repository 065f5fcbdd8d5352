// The stages of the QMF banks. Their modulation is a DCT-IV of 64 values v, divided by 128: the points
// v[2n] + i v[63 - 2n] are rotated, transformed and rotated again, which leaves C[2k] - i C[63 - 2k].
#pragma once

#include "aac/sbr/tables.h"

namespace vemo::aac::sbr {

inline constexpr int synthesis_step = 2 * qmf_bands;  // values that one slot adds to the delay line
inline constexpr int synthesis_span = 2 * synthesis_taps;

namespace portable {

// Windows the analysis_taps samples of `delay`, newest first, and folds them into points. Gain 1/4.
void zaacd_win_an(const int32_t* window, const int32_t* delay, Points& points);
void zaacd_pre_mul(Points& points);
// Writes the lowest `bands` (at most 32) and clears the others.
void zaacd_post_mul(int bands, const Points& points, QmfSlot& slot);

// The FFT is four transforms of eight points, side by side, and eight of four. Gain 1/8.
void zaacd_input_bit_reversal(Points& points);
void zaacd_rad_8_pass(Points& points);
void zaacd_rad_4_pass(Points& points);

// Rotated points for the cosine transform of the real parts and the sine transform of the imaginary parts.
void zaacd_pre_tw_stg(const QmfSlot& slot, Points& cosine, Points& sine);
// Writes synthesis_step values at `delay`, and again synthesis_span further on.
void zaacd_post_tw_stg(const Points& cosine, const Points& sine, int32_t* delay);
// 64 samples of 16-bit precision from synthesis_span values. Returns the end of the output.
int32_t* zaacd_win_syn(const int32_t* window, const int32_t* delay, int32_t* output);

}  // namespace portable

namespace neon {
decltype(portable::zaacd_win_an) zaacd_win_an;
decltype(portable::zaacd_pre_mul) zaacd_pre_mul;
decltype(portable::zaacd_post_mul) zaacd_post_mul;
decltype(portable::zaacd_input_bit_reversal) zaacd_input_bit_reversal;
decltype(portable::zaacd_rad_8_pass) zaacd_rad_8_pass;
decltype(portable::zaacd_rad_4_pass) zaacd_rad_4_pass;
decltype(portable::zaacd_pre_tw_stg) zaacd_pre_tw_stg;
decltype(portable::zaacd_post_tw_stg) zaacd_post_tw_stg;
decltype(portable::zaacd_win_syn) zaacd_win_syn;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::aac::sbr
