// Four values at a time; the portable twins do the rest.
#include <arm_neon.h>

#include "common/fixed_point.h"
#include "common/neon_points.h"
#include "wma/channel_ext/band_kernels.h"
#include "wma/channel_ext/param_block.h"

namespace vemo::wma::channel_ext::neon {
namespace {

// Widens to 64 bits, shifts and keeps the low 32, so results round down and wrap rather than
// saturate. The narrowing shift accepts 1 to 32.
template <int Shift>
VEMO_INLINE int32x4_t scaled(int32x4_t values, int32_t factor) {
  return vcombine_s32(vshrn_n_s64(vmull_n_s32(vget_low_s32(values), factor), Shift),
                      vshrn_n_s64(vmull_n_s32(vget_high_s32(values), factor), Shift));
}

}  // namespace

void chex_recon_mono_ddo_scale(int count, int32_t gain, const int32_t* in, int32_t* out) {
  // The pointers move with the count, so the portable loop carries on at the first value left. A
  // count of 10 takes two rounds here and leaves 2.
  for (; count >= 4; count -= 4, in += 4, out += 4)
    vst1q_s32(out, scaled<param_frac_bits>(vld1q_s32(in), gain));
  portable::chex_recon_mono_ddo_scale(count, gain, in, out);
}

void chex_recon_mono_ddo_mla(int count, int32_t gain, const int32_t* in, int32_t* sum) {
  for (; count >= 4; count -= 4, in += 4, sum += 4) {
    vst1q_s32(sum, wrap_add(vld1q_s32(sum), scaled<param_frac_bits>(vld1q_s32(in), gain)));
  }
  portable::chex_recon_mono_ddo_mla(count, gain, in, sum);
}

void zwmadp_cx_rf_loop(int count, int32_t factor, const int32_t* a, const int32_t* b, int32_t* sum) {
  for (; count >= 4; count -= 4, a += 4, b += 4, sum += 4) {
    // The difference wraps at 32 bits before it is widened, as in the portable loop; widening
    // first would give other results for far apart values.
    vst1q_s32(sum, wrap_add(vld1q_s32(sum), scaled<30>(wrap_sub(vld1q_s32(a), vld1q_s32(b)), factor)));
  }
  portable::zwmadp_cx_rf_loop(count, factor, a, b, sum);
}

int64_t zwmadp_chex_cbsc(const int32_t* x, int count) {
  // Two running sums, each taking two squares a round. Since addition wraps, the order of adding
  // does not change the total, even past 64 bits.
  int64x2_t sums = vdupq_n_s64(0);
  for (; count >= 4; count -= 4, x += 4) {
    const int32x4_t values = vld1q_s32(x);
    sums = vmlal_s32(sums, vget_low_s32(values), vget_low_s32(values));
    sums = vmlal_s32(sums, vget_high_s32(values), vget_high_s32(values));
  }
  const int64_t sum = wrap_add(vgetq_lane_s64(sums, 0), vgetq_lane_s64(sums, 1));
  return wrap_add(sum, portable::zwmadp_chex_cbsc(x, count));
}

}  // namespace vemo::wma::channel_ext::neon
