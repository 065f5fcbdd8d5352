// Small operations on four 32-bit lanes, for the NEON kernels of this module.
#pragma once

#include <arm_neon.h>

#include "common/kernel.h"

namespace vemo::aac::neon {

struct Complex4 {
  int32x4_t re;
  int32x4_t im;
};

// Of an array of points whose imaginary parts lie `count` values after the real ones.
VEMO_INLINE Complex4 load_points(const int32_t* at, int count) {
  return {vld1q_s32(at), vld1q_s32(at + count)};
}

VEMO_INLINE void store_points(int32_t* at, int count, Complex4 points) {
  vst1q_s32(at, points.re);
  vst1q_s32(at + count, points.im);
}

VEMO_INLINE int32x4_t reversed(int32x4_t values) {
  const int32x4_t swapped = vrev64q_s32(values);
  return vextq_s32(swapped, swapped, 2);
}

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
