// rotation.h for four values at a time.
#pragma once

#include <arm_neon.h>

#include "common/neon_points.h"
#include "wma/rotation.h"

namespace vemo::wma::neon {

// The rounding form of the shift adds half a unit first, as the scalar narrow does: with a Shift
// of 2, 7 becomes 2 instead of 1. `low` fills lanes 0 and 1, `high` lanes 2 and 3.
template <Rounding Mode, int Shift>
VEMO_INLINE int32x4_t narrow(int64x2_t low, int64x2_t high) {
  if constexpr (Mode == Rounding::nearest) {
    return vcombine_s32(vrshrn_n_s64(low, Shift), vrshrn_n_s64(high, Shift));
  } else {
    return vcombine_s32(vshrn_n_s64(low, Shift), vshrn_n_s64(high, Shift));
  }
}

// Products of 32-bit lanes need 64 bits, so each vector is worked on in two halves, and both
// products are summed before the one narrowing.
template <Rounding Mode, int Shift = 31>
VEMO_INLINE Complex4 turn_back(Complex4 z, int32x4_t cosine, int32x4_t sine) {
  const auto real = [&](auto half) {
    return vmlal_s32(vmull_s32(half(z.re), half(cosine)), half(z.im), half(sine));
  };
  const auto imaginary = [&](auto half) {
    return vmlsl_s32(vmull_s32(half(z.im), half(cosine)), half(z.re), half(sine));
  };
  const auto low = [](int32x4_t v) { return vget_low_s32(v); };
  const auto high = [](int32x4_t v) { return vget_high_s32(v); };
  return {narrow<Mode, Shift>(real(low), real(high)), narrow<Mode, Shift>(imaginary(low), imaginary(high))};
}

}  // namespace vemo::wma::neon
