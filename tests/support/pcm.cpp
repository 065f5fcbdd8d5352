/*
 * Turns PCM bytes into 32-bit samples and measures how far a decoding is from its reference.
 * Samples keep the scale of their own bit depth, so both sides of a comparison need the same
 * depth. Comparisons cover the shorter input and throw when there is nothing to compare, so an
 * empty decoding cannot pass as a perfect match.
 */
#include "support/pcm.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/fixed_point.h"
#include "support/fixtures.h"

namespace vemo::test {

void append_pcm(Samples& samples, Bytes pcm, int bits) {
  const size_t width = bits / 8;
  // A partial sample at the end is dropped: 5 bytes of 16-bit PCM give 2 samples.
  for (size_t i = 0; i + width <= pcm.size(); i += width) {
    samples.push_back(sign_extend(static_cast<uint32_t>(little_endian(pcm.subspan(i, width))), bits));
  }
}

Samples read_pcm(const std::string& path, int bits) {
  Samples samples;
  append_pcm(samples, read_file(path), bits);
  return samples;
}

Samples ffmpeg_pcm(const std::string& path, int bits, const std::string& options) {
  // ffmpeg's 8-bit format has no byte order in its name.
  const std::string format = bits == 8 ? "s8" : "s" + std::to_string(bits) + "le";
  return read_pcm(made("reference.pcm", "ffmpeg -i '" + path + "' " + options + " -f " + format + " $OUT"),
                  bits);
}

Difference difference(SampleSpan decoded, SampleSpan reference) {
  const size_t count = std::min(decoded.size(), reference.size());
  if (count == 0) throw std::runtime_error("No samples to compare");
  Difference result;
  double signal = 0;
  double noise = 0;
  for (size_t i = 0; i < count; ++i) {
    const double error = static_cast<double>(decoded[i]) - reference[i];
    // Two int32_t values can differ by more than an int32_t holds.
    result.peak = std::max(result.peak, std::abs(int64_t{decoded[i]} - reference[i]));
    signal += static_cast<double>(reference[i]) * reference[i];
    noise += error * error;
  }
  result.rms = std::sqrt(noise / static_cast<double>(count));
  // Identical input gives infinity and avoids 0 / 0 for silence.
  result.snr_db = noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
  return result;
}

double power_db(SampleSpan samples) {
  double sum = 0;
  for (const double sample : samples) sum += sample * sample;
  // The added one puts silence at 0 dB instead of minus infinity; a steady 1000 gives about 60 dB.
  // The span must not be empty.
  return 10 * std::log10(sum / static_cast<double>(samples.size()) + 1);
}

double worst_power_difference_db(SampleSpan decoded, SampleSpan reference, size_t window) {
  const size_t count = std::min(decoded.size(), reference.size());
  if (count < window) throw std::runtime_error("No whole window to compare");
  double worst = 0;
  // Windows do not overlap, and a remainder is left out: 2500 samples with a window of 1024 give
  // two. The window must not be 0, or the loop would not advance.
  for (size_t i = 0; i + window <= count; i += window) {
    worst = std::max(worst,
                     std::abs(power_db(decoded.subspan(i, window)) - power_db(reference.subspan(i, window))));
  }
  return worst;
}

}  // namespace vemo::test
