// The loops over one band of channel extension. The count may be any, and the sums wrap.
#pragma once

#include <cstdint>

#include "common/kernel.h"

namespace vemo::wma::channel_ext {

namespace portable {
// out = in * gain, and sum += in * gain; the gain is Q22.
void chex_recon_mono_ddo_scale(int count, int32_t gain, const int32_t* in, int32_t* out);
void chex_recon_mono_ddo_mla(int count, int32_t gain, const int32_t* in, int32_t* sum);
// sum += (a - b) * factor, which is Q30.
void zwmadp_cx_rf_loop(int count, int32_t factor, const int32_t* a, const int32_t* b, int32_t* sum);
// The sum of the squares.
int64_t zwmadp_chex_cbsc(const int32_t* x, int count);
}  // namespace portable

namespace neon {
decltype(portable::chex_recon_mono_ddo_scale) chex_recon_mono_ddo_scale, chex_recon_mono_ddo_mla;
decltype(portable::zwmadp_cx_rf_loop) zwmadp_cx_rf_loop;
decltype(portable::zwmadp_chex_cbsc) zwmadp_chex_cbsc;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::wma::channel_ext
