// Complex fixed-point arithmetic, written once for single values and for the lanes of a NEON register.
#pragma once

#include <array>
#include <cstdint>

#include "common/fixed_point.h"
#include "common/kernel.h"
#include "common/table_math.h"

namespace vemo::aac::sbr {

// As mul_high. One operand is always a coefficient, and so never -2^31.
VEMO_INLINE Wrapping high_product(Wrapping a, Wrapping b) { return mul_high(a.value, b.value); }

template <typename T>
struct Complex {
  T re;
  T im;

  VEMO_INLINE friend Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
  VEMO_INLINE friend Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
  VEMO_INLINE friend Complex operator<<(Complex a, int count) { return {a.re << count, a.im << count}; }
  VEMO_INLINE friend Complex operator>>(Complex a, int count) { return {a.re >> count, a.im >> count}; }

  // Each real product is truncated to its high word.
  VEMO_INLINE friend Complex operator*(Complex a, T b) {
    return {high_product(a.re, b), high_product(a.im, b)};
  }
  VEMO_INLINE friend Complex operator*(Complex a, Complex b) {
    return {high_product(a.re, b.re) - high_product(a.im, b.im),
            high_product(a.re, b.im) + high_product(a.im, b.re)};
  }

  VEMO_INLINE Complex times_conjugate(Complex b) const {
    return {high_product(re, b.re) + high_product(im, b.im), high_product(im, b.re) - high_product(re, b.im)};
  }
  VEMO_INLINE T energy() const { return high_product(re, re) + high_product(im, im); }
  VEMO_INLINE Complex times_minus_i() const { return {im, -re}; }
};

using Sample = Complex<Wrapping>;

// exp(i pi angle) times `magnitude`, for constant tables.
constexpr Complex<int32_t> phasor(double angle, int fraction_bits, double magnitude = 1) {
  return {table_math::to_fixed(magnitude * table_math::cos_pi(angle), fraction_bits),
          table_math::to_fixed(magnitude * table_math::sin_pi(angle), fraction_bits)};
}

// Complex values with their parts apart, so that neighbours fill the lanes of a register.
template <int Count>
struct Row {
  alignas(16) std::array<int32_t, Count> re;
  alignas(16) std::array<int32_t, Count> im;

  VEMO_INLINE constexpr Sample operator[](int index) const { return {re[index], im[index]}; }
  VEMO_INLINE constexpr void set(int index, Sample value) {
    re[index] = value.re.value;
    im[index] = value.im.value;
  }

  template <int SourceCount>
  VEMO_INLINE void copy(int first, const Row<SourceCount>& source, int source_first, int count) {
    std::copy_n(source.re.data() + source_first, count, re.data() + first);
    std::copy_n(source.im.data() + source_first, count, im.data() + first);
  }

  void clear_from(int first) {
    std::fill(re.begin() + first, re.end(), 0);
    std::fill(im.begin() + first, im.end(), 0);
  }
};

template <int Count, typename Entry>
constexpr Row<Count> make_row(Entry entry) {
  Row<Count> row{};
  for (int i = 0; i < Count; ++i) {
    const Complex<int32_t> value = entry(i);
    row.set(i, {value.re, value.im});
  }
  return row;
}

// The forward transform of four points.
template <typename T>
VEMO_INLINE std::array<Complex<T>, 4> dft4(Complex<T> a, Complex<T> b, Complex<T> c, Complex<T> d) {
  const Complex<T> even = a + c;
  const Complex<T> odd = b + d;
  const Complex<T> rest = a - c;
  const Complex<T> turned = {b.im - d.im, d.re - b.re};
  return {even + odd, rest + turned, even - odd, rest - turned};
}

// Half the forward transform of eight points, from the transforms of the even and the odd ones.
template <typename T>
VEMO_INLINE std::array<Complex<T>, 8> half_dft8(const std::array<Complex<T>, 4>& even,
                                                const std::array<Complex<T>, 4>& odd) {
  const T root_half = 0x5A82799A;  // Q31
  const Complex<T> first = (odd[1] + odd[1].times_minus_i()) * root_half << 1;
  const Complex<T> second = odd[2].times_minus_i();
  const Complex<T> third = (odd[3].times_minus_i() - odd[3]) * root_half << 1;
  return {(even[0] + odd[0]) >> 1, (even[1] + first) >> 1, (even[2] + second) >> 1, (even[3] + third) >> 1,
          (even[0] - odd[0]) >> 1, (even[1] - first) >> 1, (even[2] - second) >> 1, (even[3] - third) >> 1};
}

}  // namespace vemo::aac::sbr
