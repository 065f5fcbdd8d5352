// Complex values, four at a time, for the NEON kernels of the transforms, and lanes that wrap.
#pragma once

#include <arm_neon.h>

#include "common/kernel.h"

namespace vemo {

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

// Sums, differences and negations that wrap, as those of the portable kernels do: signed vector arithmetic
// that overflows is undefined.
VEMO_INLINE int32x4_t wrap_add(int32x4_t a, int32x4_t b) {
  return vreinterpretq_s32_u32(vaddq_u32(vreinterpretq_u32_s32(a), vreinterpretq_u32_s32(b)));
}

VEMO_INLINE int32x4_t wrap_sub(int32x4_t a, int32x4_t b) {
  return vreinterpretq_s32_u32(vsubq_u32(vreinterpretq_u32_s32(a), vreinterpretq_u32_s32(b)));
}

VEMO_INLINE int32x4_t wrap_neg(int32x4_t a) { return wrap_sub(vdupq_n_s32(0), a); }

VEMO_INLINE int32x4_t reversed(int32x4_t values) {
  const int32x4_t swapped = vrev64q_s32(values);
  return vextq_s32(swapped, swapped, 2);
}

}  // namespace vemo
