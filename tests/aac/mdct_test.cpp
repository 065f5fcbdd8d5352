/*
 * Checks zaac_mdct against a direct evaluation of the transform in double precision, for the four
 * window sequences with sine windows. Random 16-bit samples go to the integer code as they are,
 * and to the cosine sum after multiplication by window_at.
 */
#include "aac/mdct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace vemo::aac {
namespace {

using std::numbers::pi;

// The sine window of ISO/IEC 14496-3, 4.6.11.3.2, at sample n of 2 x lines.
double window_at(WindowSequence sequence, int lines, int n) {
  // A stop window is flat in its first half and a start window in its second; the other halves
  // take the full sine slope.
  const bool is_flat_half = sequence == (n < lines ? WindowSequence::long_stop : WindowSequence::long_start);
  if (!is_flat_half) return std::sin(pi * (n + 0.5) / (2 * lines));
  // The min mirrors the second half onto the first. Clamping then gives sin(0) = 0 before the
  // short slope and sin(pi / 2) = 1 after it; n = flat_length, the first sample on the slope,
  // gives 0.5.
  const double on_slope = std::min(n, 2 * lines - 1 - n) - flat_length + 0.5;
  return std::sin(pi * std::clamp<double>(on_slope, 0, short_length) / (2 * short_length));
}

TEST(Mdct, IsAnEighthOfTheStandardsTransform) {
  std::mt19937 random(1);
  for (const auto sequence : {WindowSequence::only_long, WindowSequence::long_start,
                              WindowSequence::eight_short, WindowSequence::long_stop}) {
    const int lines = sequence == WindowSequence::eight_short ? short_length : frame_length;
    std::vector<int16_t> samples(2 * lines);
    std::vector<double> windowed(2 * lines);
    for (int n = 0; n < 2 * lines; ++n) {
      samples[n] = static_cast<int16_t>(random());
      windowed[n] = samples[n] * window_at(sequence, lines, n);
    }
    std::vector<int32_t> scratch(lines);
    std::vector<int32_t> spectrum(lines);
    zaac_mdct(samples.data(), scratch.data(), spectrum.data(), sequence, WindowShape::sine,
              WindowShape::sine);

    // A line costs 2 * lines cosines, so the long transform is sampled at every eleventh line.
    for (int k = 0; k < lines; k += lines == short_length ? 1 : 11) {
      double sum = 0;
      for (int n = 0; n < 2 * lines; ++n)
        sum += windowed[n] * std::cos(pi / lines * (n + lines / 2.0 + 0.5) * (k + 0.5));
      ASSERT_NEAR(spectrum[k], 2 * sum / 8, 1.5)
          << "sequence " << static_cast<int>(sequence) << ", line " << k;
    }
  }
}

}  // namespace
}  // namespace vemo::aac
