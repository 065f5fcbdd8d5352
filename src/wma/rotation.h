// The arithmetic that the portable kernels of the transform and the windows share with their NEON twins.
#pragma once

#include <cstdint>

#include "common/fixed_point.h"
#include "common/kernel.h"

namespace vemo::wma {

enum class Rounding : uint8_t { down, nearest };

struct Point {
  Wrapping re;
  Wrapping im;
};

// From a and b to a + b and a - b, for points or vectors of them.
template <typename P>
VEMO_INLINE void butterfly(P& a, P& b) {
  const P difference = {a.re - b.re, a.im - b.im};
  a = {a.re + b.re, a.im + b.im};
  b = difference;
}

// The four-point Fourier transform, in place.
template <typename P>
VEMO_INLINE void butterfly(P (&z)[4]) {
  butterfly(z[0], z[2]);
  butterfly(z[1], z[3]);
  butterfly(z[0], z[1]);
  const P first = {z[2].re + z[3].im, z[2].im - z[3].re};
  z[3] = {z[2].re - z[3].im, z[2].im + z[3].re};
  z[2] = z[1];
  z[1] = first;
}

template <Rounding Mode, int Shift>
VEMO_INLINE int32_t narrow(int64_t product) {
  constexpr int64_t half = Mode == Rounding::nearest ? int64_t{1} << (Shift - 1) : 0;
  return static_cast<int32_t>(static_cast<uint64_t>(wrap_add(product, half)) >> Shift);
}

// z * (cosine - j sine) >> Shift, for a Shift of at most 32.
template <Rounding Mode, int Shift = 31>
VEMO_INLINE Point turn_back(Point z, int32_t cosine, int32_t sine) {
  return {narrow<Mode, Shift>(wrap_add(mul_wide(z.re.value, cosine), mul_wide(z.im.value, sine))),
          narrow<Mode, Shift>(wrap_sub(mul_wide(z.im.value, cosine), mul_wide(z.re.value, sine)))};
}

}  // namespace vemo::wma
