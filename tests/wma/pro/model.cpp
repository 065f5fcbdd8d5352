/*
 * Builds the expected output of a few spectral lines as windowed cosines and compares it with all
 * decoded samples, so stray sound elsewhere fails too.
 */
#include "wma/pro/model.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace vemo::test {

double step_of(double db) { return std::pow(10, db / 20); }

void expect_lines(const DecodedWma& decoded, const std::vector<Line>& lines, double tolerance) {
  constexpr int start_skip = 1024;
  ASSERT_EQ(decoded.result, ZWMAD_OK);
  EXPECT_EQ(decoded.log, "");
  std::vector<double> expected(decoded.samples.size());
  for (const Line& line : lines) {
    // With the defaults this is 2048 - 1024 - 1024 = 0, and the line covers samples 0 to 4095.
    const int first = line.start - line.size / 2 - start_skip;
    ASSERT_LE(first + 2 * line.size, decoded.frames());
    // Window and cosine are unit phasors turned by one multiplication per sample: the window is
    // sin(pi * (n + 0.5) / (2 * size)), read from the imaginary part.
    const double turn = std::numbers::pi / line.size;
    const std::complex<double> window_step = std::polar(1.0, turn / 2);
    const std::complex<double> wave_step = std::polar(1.0, turn * (line.bin + 0.5));
    std::complex<double> window = std::polar(1.0, turn / 4);
    std::complex<double> wave = std::polar(1.0, turn * (line.bin + 0.5) * (0.5 + line.size / 2.0));
    for (int n = 0; n < 2 * line.size; ++n, window *= window_step, wave *= wave_step) {
      expected.at((first + n) * decoded.channels + line.channel) -=
          2 * line.value / line.size * window.imag() * wave.real();
    }
  }
  double worst = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    worst = std::max(worst, std::abs(decoded.samples[i] - expected[i]));
  EXPECT_LE(worst, tolerance);
}

}  // namespace vemo::test
