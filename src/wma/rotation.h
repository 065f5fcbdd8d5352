// The arithmetic that the portable kernels of the transform and the windows share with their NEON twins.
#pragma once

#include <cstdint>

#include "common/fixed_point.h"
#include "common/kernel.h"

namespace vemo::wma {

enum class Rounding : uint8_t { down, nearest };

// Of single values or of vectors, either with wrapping operators.
template <typename T>
struct Complex {
  T re;
  T im;

  VEMO_INLINE friend Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
  VEMO_INLINE friend Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
};

// The four-point Fourier transform, in place.
template <typename T>
VEMO_INLINE void butterfly(Complex<T>& a, Complex<T>& b, Complex<T>& c, Complex<T>& d) {
  const Complex<T> even_sum = a + c;
  const Complex<T> even_difference = a - c;
  const Complex<T> odd_sum = b + d;
  const Complex<T> odd_difference = b - d;
  a = even_sum + odd_sum;
  b = {even_difference.re + odd_difference.im, even_difference.im - odd_difference.re};
  c = even_sum - odd_sum;
  d = {even_difference.re - odd_difference.im, even_difference.im + odd_difference.re};
}

template <Rounding Mode, int Shift>
VEMO_INLINE int32_t narrow(int64_t product) {
  constexpr int64_t half = Mode == Rounding::nearest ? int64_t{1} << (Shift - 1) : 0;
  return static_cast<int32_t>(static_cast<uint64_t>(wrap_add(product, half)) >> Shift);
}

// z * (cosine - j sine) >> Shift, for a Shift of at most 32.
template <Rounding Mode, int Shift = 31>
VEMO_INLINE Complex<Wrapping> turn_back(Complex<Wrapping> z, int32_t cosine, int32_t sine) {
  return {narrow<Mode, Shift>(wrap_add(mul_wide(z.re.value, cosine), mul_wide(z.im.value, sine))),
          narrow<Mode, Shift>(wrap_sub(mul_wide(z.im.value, cosine), mul_wide(z.re.value, sine)))};
}

}  // namespace vemo::wma
