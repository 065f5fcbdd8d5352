// From a line's coded magnitude x and its band's exponent e to its value: x^(4/3) 2^(e/4), in Q27.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/kernel.h"
#include "mpegaudio/arithmetic.h"

namespace vemo::mpegaudio {

// Both saturate. The magnitude is at most 8,206.
int32_t zmp123d_requant(int magnitude, int exponent);
// The same for a magnitude of 1.
int32_t zmp123d_pow2q(int exponent);

inline constexpr int power_bits = 13;  // fraction bits of x^(4/3)

constexpr int32_t power_of(int magnitude) {
  return table_math::to_fixed(table_math::pow(magnitude, 4.0 / 3), power_bits);
}

// 2^(e/4) as a right shift, which may be negative, and a factor of at most 1 (Q31).
struct Gain {
  static constexpr auto quarter_steps =
      table_math::make_table<4>([](int k) { return table_math::to_fixed(table_math::exp2(-k / 4.0), 31); });

  explicit Gain(int exponent) : shift(-exponent >> 2), factor(quarter_steps[-exponent & 3]) {}

  int shift;
  int32_t factor;
};

// zmp123d_requant without a branch, for the usual line: a magnitude below 16 in a band that is not very loud.
class SmallRequantiser {
 public:
  static constexpr int max_exponent = -8;

  explicit SmallRequantiser(int exponent) : gain_(exponent) {
    gain_.shift = std::min(gain_.shift + small_bits - 27, 31);
  }

  VEMO_INLINE int32_t operator()(uint32_t magnitude) const {
    return muldd_m(small_powers[magnitude] >> gain_.shift, gain_.factor);
  }

 private:
  static constexpr int small_bits = 25;  // as many as 15^(4/3) has room for
  static constexpr auto small_powers =
      table_math::make_table<16>([](int x) { return power_of(x) << (small_bits - power_bits); });

  Gain gain_;
};

}  // namespace vemo::mpegaudio
