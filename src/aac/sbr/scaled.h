// Arithmetic on energies, whose range is beyond any one fixed-point format.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/fixed_point.h"

namespace vemo::aac::sbr {

// 1 / x in Q29, for x in Q31 from 0.5 up. Newton's iteration.
constexpr int32_t zaacd_inv_x_normalized(int32_t x) {
  int32_t y = 3 << 28;
  for (int step = 0; step < 5; ++step) y = mul_high(y, (2 << 28) - mul_high(x, y)) << 4;
  return y;
}

// The square root of value / 2^fraction_bits: below 2^16, with root_fraction_bits.
constexpr int32_t zaacd_sqrt_fix(int32_t value, int fraction_bits, int& root_fraction_bits) {
  root_fraction_bits = fraction_bits;
  if (value <= 0) return 0;
  const int odd = fraction_bits & 1;
  const int shift = headroom(value >> odd) & ~1;
  root_fraction_bits = (fraction_bits - odd + shift) / 2;
  const uint32_t normalised = value >> odd << shift;
  // The whole part of the root. In double precision it is exact for every 32-bit value: a root below an
  // integer k lies at least 1 / (2k) below it, and the rounding error near 2^16 is about 2^-37.
  return static_cast<int32_t>(std::sqrt(static_cast<double>(normalised)));
}

// x / 2^count. A shift to the left saturates at 31 bits.
constexpr int32_t zaacd_shift_sat(int32_t x, int count) {
  return count >= 0 ? shift_right(x, count) : saturate_bits<31>(saturating_shift_left(x, -count));
}

// A number that is not negative: mantissa * 2^exponent, with the mantissa normalised.
class Scaled {
 public:
  constexpr Scaled() = default;
  constexpr Scaled(int32_t value, int exponent) {
    if (value == 0) return;
    const int shift = std::countl_zero(static_cast<uint32_t>(value)) - 1;
    mantissa_ = value << shift;
    exponent_ = exponent - shift;
  }

  constexpr bool is_zero() const { return mantissa_ == 0; }

  friend constexpr bool operator<(Scaled a, Scaled b) {
    return a.exponent_ != b.exponent_ ? a.exponent_ < b.exponent_ : a.mantissa_ < b.mantissa_;
  }
  friend constexpr Scaled operator+(Scaled a, Scaled b) {
    const int exponent = std::max(a.exponent_, b.exponent_) + 1;
    return {a.fixed(-exponent) + b.fixed(-exponent), exponent};
  }
  friend constexpr Scaled operator*(Scaled a, Scaled b) {
    return {mul_high(a.mantissa_, b.mantissa_), a.exponent_ + b.exponent_ + 32};
  }
  // The divisor is not zero.
  friend constexpr Scaled operator/(Scaled a, Scaled b) {
    return a * Scaled(zaacd_inv_x_normalized(b.mantissa_), -60 - b.exponent_);
  }

  // These two saturate as zaacd_shift_sat does.
  constexpr int32_t fixed(int fraction_bits) const {
    return zaacd_shift_sat(mantissa_, -exponent_ - fraction_bits);
  }
  constexpr int32_t fixed_root(int fraction_bits) const {
    int root_fraction_bits = 0;
    const int32_t root = zaacd_sqrt_fix(mantissa_, -exponent_, root_fraction_bits);
    return zaacd_shift_sat(root, root_fraction_bits - fraction_bits);
  }

 private:
  int exponent_ = -(1 << 20);  // that of zero is below all others
  int32_t mantissa_ = 0;
};

}  // namespace vemo::aac::sbr
