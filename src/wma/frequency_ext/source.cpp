/*
 * Fills spans by walking round a source's period, raises an excerpt's magnitudes to their root or
 * square, and measures its level and peaks. An excerpt has a single frac_bits for all its values,
 * so whatever rescales them must update both. The measuring functions take a selection that runs
 * parallel to the values.
 */
#include "wma/frequency_ext/source.h"

#include "wma/frequency_ext/gains.h"

namespace vemo::wma::frequency_ext {
namespace {

// Shares of the largest magnitude, Q27.
constexpr int32_t zwmadp_tbl_fex_peak_thresh[] = {0x3EB8520, 0x1EB851E, 0xEB851F, 0};

// INT32_MIN has no positive counterpart, so it is first moved to -INT32_MAX.
int32_t magnitude_of(int32_t value) { return std::abs(std::max(value, -INT32_MAX)); }

fast_float power_of(int32_t magnitude, int frac_bits, Exponent exponent) {
  const fast_float x = zwmadp_norm_ff_rev({frac_bits, magnitude});
  return exponent == Exponent::root ? fflt_sqrt(x) : zwmadp_fflt_mpy(x, x);
}

}  // namespace

void Source::take(std::span<int32_t> out) {
  for (int32_t& value : out) {
    value = values[index];
    // Going down, 0 is followed by period - 1; going up, period - 1 is followed by 0.
    index = is_reversed ? (index > 0 ? index : period) - 1 : index + 1 < period ? index + 1 : 0;
  }
}

void raise(Excerpt& excerpt, Exponent exponent) {
  if (exponent == Exponent::linear) return;
  int32_t largest = 0;
  for (const int32_t value : excerpt.values) largest = std::max(largest, magnitude_of(value));
  // One bit to spare, as the root is not quite monotonic.
  const int frac_bits = power_of(largest, excerpt.frac_bits, exponent).frac_bits - 1;
  for (int32_t& value : excerpt.values) {
    const fast_float power = power_of(magnitude_of(value), excerpt.frac_bits, exponent);
    // If the largest power has 20 fraction bits, all get 19: it moves right by 1, and a smaller
    // one with 25 by 6.
    const int32_t magnitude = shift_right(power.mantissa, power.frac_bits - frac_bits);
    value = value < 0 ? -magnitude : magnitude;
  }
  // Set last, as the loop still reads the values by the old frac_bits.
  excerpt.frac_bits = frac_bits;
}

fast_float zwmadp_freqex_src_rms(const Excerpt& excerpt, Selection selected) {
  return zwmadp_freqex_rms(excerpt.values, excerpt.frac_bits, selected);
}

// Leaves the excerpt raised, so a second call would raise it again.
fast_float zwmadp_freqex_src_rms_pow(Excerpt& excerpt, Exponent exponent, Selection selected) {
  raise(excerpt, exponent);
  return zwmadp_freqex_src_rms(excerpt, selected);
}

fast_float zwmadp_freqex_src_level(const Excerpt& excerpt, Selection marked, std::span<uint8_t> selected) {
  // Narrows the caller's own selection.
  for (size_t i = 0; i < selected.size(); ++i) selected[i] &= marked[i];
  return zwmadp_freqex_src_rms(excerpt, selected);
}

int zwmadp_freqex_peak_mask(const Excerpt& excerpt, Selection selected, int threshold_index,
                            std::span<uint8_t> peaks) {
  int32_t largest = 0;
  for (size_t i = 0; i < peaks.size(); ++i) {
    if (selected[i]) largest = std::max(largest, magnitude_of(excerpt.values[i]));
  }
  const int32_t threshold = mul_shift<27>(largest, zwmadp_tbl_fex_peak_thresh[threshold_index]);
  // If all the selected values are 0, none can exceed the threshold, so all of them count as
  // peaks.
  int count = 0;
  for (size_t i = 0; i < peaks.size(); ++i)
    count += peaks[i] = selected[i] && (largest == 0 || magnitude_of(excerpt.values[i]) > threshold);
  return count;
}

}  // namespace vemo::wma::frequency_ext
