// The operations of vemo/mpegaudio_math.h that the decoder itself uses, for inlining, and its coefficients.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/fixed_point.h"
#include "common/table_math.h"

namespace vemo::mpegaudio {

constexpr int32_t muldd_m(int32_t a, int32_t b) { return mul_high(a, b) << 1; }

constexpr int32_t mulddsl_m(int32_t a, int32_t b, int shift) { return shift_left(muldd_m(a, b), shift); }

constexpr int32_t round_off(int32_t x) {
  constexpr int32_t half = 0x8000;
  return std::min(x, INT32_MAX - half) + half;
}

// A factor of any size: mantissa (Q31) x 2^shift.
struct Coefficient {
  int32_t mantissa;
  int shift;

  static constexpr Coefficient of(double value) {
    int bits = 0;
    for (; table_math::abs(value) >= 1; value /= 2) ++bits;
    return {table_math::to_fixed(value, 31), bits};
  }
};

// 1 / (2 cos(pi x)): the twiddle of all the fast cosine transforms here.
constexpr double half_secant(double x) { return 0.5 / table_math::cos_pi(x); }

}  // namespace vemo::mpegaudio
