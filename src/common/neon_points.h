// Complex values, four at a time, for the NEON kernels of the transforms.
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

VEMO_INLINE int32x4_t reversed(int32x4_t values) {
  const int32x4_t swapped = vrev64q_s32(values);
  return vextq_s32(swapped, swapped, 2);
}

}  // namespace vemo
