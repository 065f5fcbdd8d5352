// The rotation of rotation.h for eight points.
#pragma once

#include "common/lane_points.h"
#include "wma/rotation.h"

namespace vemo::wma {

// The products are summed at 64 bits and narrowed once, so each part is rounded a single time. For
// `nearest` and a Shift of 31, half is 1 << 30.
template <Rounding Mode, int Shift = 31, Lanes L>
VEMO_INLINE Complex8<L> turn_back(const Complex8<L>& z, const L& cosine, const L& sine) {
  constexpr uint64_t half = Mode == Rounding::nearest ? uint64_t{1} << (Shift - 1) : 0;
  return {(mul_wide(z.re, cosine) + mul_wide(z.im, sine) + half).template narrowed<Shift>(),
          (mul_wide(z.im, cosine) - mul_wide(z.re, sine) + half).template narrowed<Shift>()};
}

}  // namespace vemo::wma
