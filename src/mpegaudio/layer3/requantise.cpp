#include "mpegaudio/layer3/requantise.h"

#include <algorithm>

#include "common/four_thirds_power.h"
#include "common/kernel.h"
#include "mpegaudio/arithmetic.h"

namespace vemo::mpegaudio {
namespace {

constexpr int power_bits = 13;
constexpr int largest_magnitude = 15 + (1 << 13) - 1;  // with the most linbits
using Powers = FourThirdsPower<power_bits, largest_magnitude>;
constexpr const auto& powers = Powers::table;

constexpr auto quarter_steps =
    table_math::make_table<4>([](int k) { return table_math::to_fixed(table_math::exp2(-k / 4.0), 31); });

// 2^(e/4) as a right shift, which may be negative, and a factor of at most 1 (Q31).
struct Gain {
  explicit Gain(int exponent) : shift(-exponent >> 2), factor(quarter_steps[-exponent & 3]) {}

  int shift;
  int32_t factor;
};

// `value` has `fraction_bits`.
int32_t scale(int32_t value, int fraction_bits, Gain gain) {
  const int left_shift = 27 - fraction_bits - gain.shift;
  if (left_shift <= 0) return muldd_m(shift_right(value, -left_shift), gain.factor);
  // Any value saturates from a shift of 32.
  const int64_t product = mul_wide(value, gain.factor) >> std::max(32 - left_shift, 0);
  return saturate<int32_t>(2 * product);
}

}  // namespace

int32_t zmp123d_requant(int magnitude, int exponent) {
  return scale(Powers::of(magnitude), power_bits, Gain(exponent));
}

int32_t zmp123d_pow2q(int exponent) { return scale(1, 0, Gain(exponent)); }

VEMO_CLONED void SmallValues::set_exponent(int exponent) {
  const auto set_all = [&](auto value_of) {
#pragma GCC unroll 1
    for (int x = 0; x < magnitudes; ++x) {
      values_[2 * x] = value_of(x);
      values_[2 * x + 1] = -value_of(x);
    }
  };
  // The small powers have room for a left shift, after which all but the loudest bands shift right.
  constexpr int room = headroom(powers[magnitudes - 1]);
  const Gain gain(exponent);
  const int right_shift = gain.shift + power_bits + room - 27;
  if (right_shift >= 0) {
    set_all([&](int x) { return muldd_m(shift_right(powers[x] << room, right_shift), gain.factor); });
  } else {
    set_all([&](int x) { return zmp123d_requant(x, exponent); });
  }
}

}  // namespace vemo::mpegaudio
