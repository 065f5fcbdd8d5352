// From levels to coefficients. The values of a channel are shifted up to a target width before each step that
// can lose bits, and back once at the end, so that nothing has to saturate.
#pragma once

#include "wma/pro/core.h"

namespace vemo::wma::pro {

// 10^(db / 20) / 2^extra_frac_bits, by the normaliser of versions 1 and 2 and by that of Pro.
fast_float zwmadp_qstep_from_db(int db, int extra_frac_bits = 0);
fast_float zwmadp_qst_calc_quant_step_pro(int db, int extra_frac_bits = 0);

// The same value with no more than 32 fraction bits.
constexpr fast_float narrowed(fast_float step) {
  return step.frac_bits > 32 ? fast_float{32, shift_right(step.mantissa, step.frac_bits - 32)} : step;
}

// For a step whose fraction bits are not negative.
constexpr int32_t scaled(int32_t value, fast_float step) {
  return zwmad_mul_32_shift(value, narrowed(step).mantissa, narrowed(step).frac_bits);
}

// The step of one band, in dB.
int zwmadp_band_quant_idx(const SubframeHeader& header, int channel, int band);

// Sets each channel's step and its fraction bits. Status::not_allowed when its steps lie too far apart.
Status zwmad_pre_scale_quant_v3(Core& core);

enum class Headroom : uint8_t {
  for_channel_transform,  // one shift for all channels, which leaves room for their sum
  for_weighting,
  for_dct,
};

// The values from `end` on must be zeros.
void zwmad_pre_scale_coeffs_v3(Core& core, Headroom purpose, int end);

// Multiplies the values below `end` by the steps of their bands.
Status zwmad_inv_weight_spec_v3(Core& core, int channel, int end);

// Undoes all shifts, and leaves coef_frac_bits.
void zwmad_post_scale_coeffs_v3(Core& core);

}  // namespace vemo::wma::pro
