/*
 * Splits the power law in two, so that trying another gain costs one multiplication and a few
 * shifts per line. zaace_qpow34 raises a magnitude to the power 3/4 once, and zaace_fq_qxr_pow
 * scales the stored powers for one gain through Step. gain_floor searches a table built with the
 * same Step, so both agree on which gains are too low.
 */
#include "aac/encoder/quantiser.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "common/kernel.h"
#include "common/table_math.h"
#include "vemo/aac_encoder.h"

namespace vemo::aac::encoder {
namespace {

using table_math::make_table;
using table_math::to_fixed;

constexpr int mantissa_bits = 22;  // a normalised number lies in [2^22, 2^23)
constexpr int interpolated_bits = 14;

// (128 m)^(3/4) for normalised m, in steps of 2^14.
constexpr auto zaace_tbl_pow34q27 =
    make_table<257>([](int k) { return to_fixed(table_math::pow((256.0 + k) / (1 << 15), 0.75), 27); });

// 2^(k/4), Q22.
constexpr auto zaace_tbl_pow34scale =
    make_table<4>([](int k) { return to_fixed(table_math::exp2(k / 4.0), mantissa_bits); });

constexpr int silent_gain = 211;          // from here on every power is quantised to 0
constexpr int first_sparse_gain = 83;     // from here on small ones are
constexpr uint32_t rounding = 6'801'484;  // 0.4054, Q24
constexpr uint32_t max_quantised = 8191;

// A power is multiplied by 2^(sixteenths(gain) / 16), which is the Q22 mantissa times 2^(exponent - 4).
constexpr int sixteenths(int gain) { return 3 * (84 - gain); }
// The mask and the shift also split negative exponents. Gain 85 gives -3 sixteenths: the mantissa
// is 2^(13/16) and the exponent -1 + 4 = 3, together 2^(13/16 - 1) = 2^(-3/16).
constexpr auto zaace_tbl_istep_m = make_table<silent_gain>(
    [](int gain) { return to_fixed(table_math::exp2((sixteenths(gain) & 15) / 16.0), mantissa_bits); });
constexpr auto zaace_tbl_istep_e =
    make_table<silent_gain>([](int gain) { return static_cast<int8_t>((sixteenths(gain) >> 4) + 4); });

// From first_sparse_gain on: smaller powers are quantised to 0.
constexpr auto zaace_tbl_compval0 = make_table<silent_gain - first_sparse_gain>([](int index) {
  const double half_step = 1 - table_math::ldexp(rounding, -24);
  return static_cast<uint32_t>(half_step * table_math::exp2(-sixteenths(first_sparse_gain + index) / 16.0));
});

class Step {
 public:
  // Brings the product to Q24. Doubling the Q22 mantissa leaves a shift by exponent - 3, to the
  // left or to the right; at gain 84 the exponent is 4 and the shift is 1 to the left.
  constexpr explicit Step(int gain)
      : mantissa_(2 * zaace_tbl_istep_m[gain]),
        left_(std::max(zaace_tbl_istep_e[gain] - 3, 0)),
        right_(std::max(3 - zaace_tbl_istep_e[gain], 0)) {}

  // The result is 64 bits wide because low gains can exceed 32, and largest_powers has to compare
  // it unwrapped. The product itself stays below 2^(23.75 + 23 + 16) at gain 0.
  constexpr uint64_t quantise(uint32_t power) const {
    return ((uint64_t{mantissa_} * power << left_ >> right_) + rounding) >> 24;
  }

 private:
  uint32_t mantissa_;
  int left_;
  int right_;
};

// By gain: the largest power that is quantised to max_quantised at most.
constexpr auto largest_powers = make_table<139>([](int gain) {
  uint32_t power = 0;
  // Tries the bits from the highest down and keeps each one that stays within the limit. This
  // finds the maximum because quantise never falls as the power grows.
  for (uint32_t bit = 1 << mantissa_bits; bit != 0; bit /= 2) {
    if (Step(gain).quantise(power | bit) <= max_quantised) power |= bit;
  }
  return power;
});
// At the last gain, 138, every power up to max_magnitude fits, so the search in gain_floor always
// finds an entry.
static_assert(largest_powers.back() == max_magnitude);

}  // namespace

uint32_t zaace_qpow34(uint32_t magnitude) {
  if (magnitude == 0) return 0;
  const int doublings = mantissa_bits - floor_log2(magnitude);
  const uint32_t fraction = (magnitude << doublings) & low_mask(mantissa_bits);
  const int32_t* knots = &zaace_tbl_pow34q27[fraction >> interpolated_bits];
  const auto between = static_cast<int32_t>(fraction & low_mask(interpolated_bits));
  const int32_t power = knots[0] + mul_shift_rounded<interpolated_bits>(knots[1] - knots[0], between);

  // Each doubling is undone by 2^(-3/4).
  const int quarters = -3 * doublings;
  // The mask and the shift split the quarters into a fraction and whole halvings. One doubling
  // gives -3 quarters: 2^(1/4) from the table, then a shift by 1, which is 2^(-3/4).
  const int64_t scaled = mul_wide(power, zaace_tbl_pow34scale[quarters & 3]) >> -(quarters >> 2);
  return static_cast<uint32_t>((scaled + (1 << (mantissa_bits - 1))) >> mantissa_bits);
}

int gain_floor(uint32_t power) {
  return std::max(static_cast<int>(std::ranges::lower_bound(largest_powers, power) - largest_powers.begin()),
                  1);
}

VEMO_CLONED void zaace_fq_qxr_pow(int gain, const Powers& powers, Lines& quantised) {
  // This also keeps the gain inside the tables, which end at 210. Even the largest power, 2^22.5,
  // gives only 0.40 + 0.41 here, which is below 1.
  if (gain >= silent_gain) return quantised.fill(0);
  const Step step(gain);
  const uint32_t threshold = gain < first_sparse_gain ? 0 : zaace_tbl_compval0[gain - first_sparse_gain];
  std::ranges::transform(powers, quantised.begin(), [=](uint32_t power) {
    return power < threshold ? 0 : static_cast<int32_t>(step.quantise(power));
  });
}

int32_t zaace_fq_ix_max(std::span<const int32_t> magnitudes) {
  int32_t largest = 0;
  for (const int32_t magnitude : magnitudes) largest = std::max(largest, magnitude);
  return largest;
}

}  // namespace vemo::aac::encoder

int32_t zaace_fq_norm(int32_t value, int32_t* exponent) {
  using namespace vemo;
  if (!exponent) return 0;
  // Saturation lets the lowest int32_t through as the highest. The sign is put back last, so the
  // magnitude alone is shifted: 5 becomes 5 * 2^20 with exponent 20.
  const int32_t magnitude = value < 0 ? saturating_sub(0, value) : value;
  *exponent = value == 0 ? 0 : aac::encoder::mantissa_bits - floor_log2(magnitude);
  const int32_t normalised = shift_signed(magnitude, *exponent);
  return value < 0 ? -normalised : normalised;
}
