// The codes of single channel-extension parameters. All are read as part of an element.
#pragma once

#include <cstdint>

#include "wma/channel_ext/global_params.h"

namespace vemo::wma::channel_ext {

// What an index is sent as a difference from.
enum class Prediction : uint8_t { none, from_band, from_tile };

// These three return an index. `previous` is 0 without prediction.
int zwmadp_cx_dec_scale(const ScaleCode& code, int previous, BitInput& bits);
// In unary, from 0 or from the negative of the quantiser's top index.
int zwmadp_cx_dec_uniform(const zwmadp_uniform_quant& quant, bool is_symmetric, int previous, BitInput& bits);
// Round a circle, whose half has the quantiser's levels.
int read_phase(const zwmadp_uniform_quant& quant, int previous, BitInput& bits);

// 10^x; both Q22.
int32_t zwmadp_cx_pow10_q22(int32_t x);

// What a scale index stands for in either form; Q22.
int32_t gain_of(const zwmadp_uniform_quant& quant, int index);
int32_t power_ratio_of(int scale_level_index, int index);

}  // namespace vemo::wma::channel_ext
