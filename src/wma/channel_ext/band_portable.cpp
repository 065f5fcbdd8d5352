/*
 * Plain loops that define the results, which the vector versions must match bit for bit and which
 * also finish their last few values. A count of 0 does nothing.
 */
#include "common/fixed_point.h"
#include "wma/channel_ext/band_kernels.h"
#include "wma/channel_ext/param_block.h"

namespace vemo::wma::channel_ext::portable {

void chex_recon_mono_ddo_scale(int count, int32_t gain, const int32_t* in, int32_t* out) {
  for (int i = 0; i < count; ++i) out[i] = mul_shift<param_frac_bits>(in[i], gain);
}

void chex_recon_mono_ddo_mla(int count, int32_t gain, const int32_t* in, int32_t* sum) {
  for (int i = 0; i < count; ++i) sum[i] = wrap_add(sum[i], mul_shift<param_frac_bits>(in[i], gain));
}

void zwmadp_cx_rf_loop(int count, int32_t factor, const int32_t* a, const int32_t* b, int32_t* sum) {
  // A factor of 1 << 30 adds the whole difference, and half of that adds half.
  for (int i = 0; i < count; ++i) sum[i] = wrap_add(sum[i], mul_shift<30>(wrap_sub(a[i], b[i]), factor));
}

int64_t zwmadp_chex_cbsc(const int32_t* x, int count) {
  int64_t sum = 0;
  for (int i = 0; i < count; ++i) sum = wrap_add(sum, mul_wide(x[i], x[i]));
  return sum;
}

}  // namespace vemo::wma::channel_ext::portable
