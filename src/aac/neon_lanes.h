// Small operations on four 32-bit lanes, for the NEON kernels of this module.
#pragma once

#include <arm_neon.h>

#include "common/kernel.h"
#include "common/neon_points.h"

namespace vemo::aac::neon {

// As mul_high, unless both operands are -2^31.
VEMO_INLINE int32x4_t mul_high(int32x4_t a, int32x4_t b) { return vshrq_n_s32(vqdmulhq_s32(a, b), 1); }

// Four 64-bit values, whose sums wrap.
struct Wide4 {
  int64x2_t low;
  int64x2_t high;

  friend Wide4 operator+(Wide4 a, Wide4 b) { return {vaddq_s64(a.low, b.low), vaddq_s64(a.high, b.high)}; }
  friend Wide4 operator-(Wide4 a, Wide4 b) { return {vsubq_s64(a.low, b.low), vsubq_s64(a.high, b.high)}; }
};

VEMO_INLINE Wide4 mul_wide(int32x4_t a, int32x4_t b) {
  return {vmull_s32(vget_low_s32(a), vget_low_s32(b)), vmull_s32(vget_high_s32(a), vget_high_s32(b))};
}

// sum + a * b and sum - a * b.
VEMO_INLINE Wide4 mul_add(Wide4 sum, int32x4_t a, int32x4_t b) {
  return {vmlal_s32(sum.low, vget_low_s32(a), vget_low_s32(b)),
          vmlal_s32(sum.high, vget_high_s32(a), vget_high_s32(b))};
}

VEMO_INLINE Wide4 mul_sub(Wide4 sum, int32x4_t a, int32x4_t b) {
  return {vmlsl_s32(sum.low, vget_low_s32(a), vget_low_s32(b)),
          vmlsl_s32(sum.high, vget_high_s32(a), vget_high_s32(b))};
}

// The low 32 bits of each value shifted right, by 1 to 32.
template <int Shift>
VEMO_INLINE int32x4_t narrow(Wide4 values) {
  return vcombine_s32(vshrn_n_s64(values.low, Shift), vshrn_n_s64(values.high, Shift));
}

}  // namespace vemo::aac::neon
