/*
 * Converts between scales in dB, gains and measured levels, in integer arithmetic apart from the
 * final logarithm of a level. Gains are mantissas with a count of fraction bits, and the stream's
 * depth enters as a shift of that count relative to 16 bits.
 */
#include "wma/frequency_ext/gains.h"

#include <cmath>

#include "common/table_math.h"
#include "wma/pro/scaling.h"

namespace vemo::wma::frequency_ext {
namespace {

// Q30 values from 1 to just below 2, so the last entry still fits in 31 bits.
constexpr auto zwmadp_tbl_fex_pow2 = table_math::make_table<1024>(
    [](int i) { return static_cast<int32_t>(table_math::exp2(i / 1024.0) * (1 << 30)); });

fast_float weighted_step(int db, int sixteenths) {
  // Dividing by 16 before multiplying keeps the product within the mantissa's range, as the weight
  // is at most 15.
  const fast_float step = pro::zwmadp_qst_calc_quant_step_pro(db);
  return {step.frac_bits, (step.mantissa >> 4) * sixteenths};
}

}  // namespace

fast_float zwmadp_freqex_scale_to_gain(const StreamParams& stream, int step, fast_float value) {
  const auto sixteenths =
      saturate<int32_t>(shift_signed(mul_wide(step, value.mantissa), 4 - value.frac_bits));
  // The shift rounds down, so negative values work too: -3 sixteenths give -1 dB and a rest of 13,
  // which weighs -1 dB by 3 and 0 dB by 13.
  const int db = sixteenths >> 4;
  const int rest = sixteenths & 15;
  return at_depth(stream, rest == 0 ? pro::zwmadp_qst_calc_quant_step_pro(db)
                                    : fflt_add(weighted_step(db, 16 - rest), weighted_step(db + 1, rest)));
}

// The nearest of 1024 steps to the octave, and two terms of a series for the rest.
fast_float zwmadp_freqex_db_to_gain(int32_t x) {
  constexpr int64_t quarter_log2_10 = 0xD49A784C;  // these two are Q32
  constexpr int64_t ln_2 = 0xB17217F8;
  // A quarter of the logarithm is used, so the Q27 product reads as whole octaves in Q25. For 10^1
  // that is 3.3219 octaves, or 3402 steps: 3 octaves and table entry 330, about 10.002 before the
  // correction.
  const int64_t octaves = x * quarter_log2_10 >> 32;  // Q25
  const int64_t steps = (octaves + (1 << 14)) >> 15;
  // The rest is at most half a step, which is why it fits 32 bits in Q42.
  const auto linear = static_cast<int32_t>((octaves - (steps << 15)) * ln_2 >> 15);  // Q42
  // The series e^r - 1 = r + r * r / 2; the shift by 11 both aligns the square and halves it.
  const int32_t excess = linear + (mul_high(linear, linear) >> 11);
  const int32_t power = zwmadp_tbl_fex_pow2[steps & 1023];
  return {30 - static_cast<int>(steps >> 10), power + (mul_high(power, excess) >> 10)};
}

fast_float zwmadp_freqex_rms(std::span<const int32_t> values, int frac_bits,
                             std::span<const uint8_t> selected) {
  uint32_t magnitudes = 0;
  for (const int32_t value : values) magnitudes |= static_cast<uint32_t>(wrap_abs(value));
  // An upper bound for the bits of the sum, from the OR of the magnitudes. If the two logarithms
  // are 10 and 29 it is 70, and the squares are shifted by 8 to keep 64 bits from overflowing.
  const int sum_bits = zwmad_log2(values.size()) + 2 * (zwmad_log2(magnitudes) + 1);
  const int shift = std::max(sum_bits - 61, 0) & ~1;

  uint64_t sum = 0;
  uint32_t count = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!selected.empty() && !selected[i]) continue;
    sum += mul_wide(values[i], values[i]) >> shift;
    ++count;
  }
  // Also covers an empty or wholly unselected input, so `count` is not 0 in the division below.
  if (sum == 0) return {};
  const int room = std::countl_zero(sum);
  const uint64_t mean = (sum << room) / count;
  const int excess = static_cast<int>(std::bit_width(mean)) - 31;
  return fflt_sqrt({2 * frac_bits - shift + room - excess, static_cast<int32_t>(mean >> excess)});
}

int zwmadp_freqex_base_level(const StreamParams& stream, std::span<const int32_t> below, int frac_bits,
                             int width, int step) {
  constexpr int fewest_bins = 10;
  if (width < 1) return 0;
  // Ten bins rounded up to whole bands: a width of 4 takes 12 bins, a width of 16 takes 16. A
  // shorter `below` is used whole.
  const auto count = std::min<size_t>((fewest_bins + width - 1) / width * width, below.size());
  // The inverse of at_depth: the level is brought back to the unit of 16 bits, on which scales are
  // based.
  const fast_float level = zwmadp_freqex_rms(below.last(count), frac_bits + stream.bits_per_sample - 16);
  if (level.mantissa == 0) return 0;
  const double db = 20 * std::log10(std::ldexp(level.mantissa, -level.frac_bits));
  return std::max(roundf_1(static_cast<float>(db / step)), 0);
}

}  // namespace vemo::wma::frequency_ext
