#include "mpegaudio/layer3/requantise.h"

namespace vemo::mpegaudio {
namespace {

constexpr int first_interpolated = 1024;
constexpr auto powers = table_math::make_table<first_interpolated + 3>(power_of);

// Beyond the table, (8 i)^(4/3) = 16 i^(4/3), with straight lines between.
int32_t power(int magnitude) {
  if (magnitude < first_interpolated) return powers[magnitude];
  const int i = magnitude / 8;
  return powers[i] * 16 + (powers[i + 1] - powers[i]) * 2 * (magnitude % 8);
}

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
  return scale(power(magnitude), power_bits, Gain(exponent));
}

int32_t zmp123d_pow2q(int exponent) { return scale(1, 0, Gain(exponent)); }

}  // namespace vemo::mpegaudio
