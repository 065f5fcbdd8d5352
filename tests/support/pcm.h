// Comparing decoded audio with a reference.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace vemo::test {

using Samples = std::vector<int32_t>;
using SampleSpan = std::span<const int32_t>;

// Appends signed little-endian PCM of 8, 16, 24 or 32 bits.
void append_pcm(Samples& samples, Bytes pcm, int bits = 16);
Samples read_pcm(const std::string& path, int bits = 16);

// ffmpeg's decoding of a file, interleaved. `options` go before the output file.
Samples ffmpeg_pcm(const std::string& path, int bits = 16, const std::string& options = "");

struct Difference {
  int64_t peak = 0;
  double rms = 0;
  double snr_db = 0;  // of the reference against the difference
};

// Over the shorter of the two; the caller asserts the counts.
Difference difference(SampleSpan decoded, SampleSpan reference);

// 10 log10 of the mean square plus one.
double power_db(SampleSpan samples);

// The largest difference in power between corresponding windows of `window` samples.
double worst_power_difference_db(SampleSpan decoded, SampleSpan reference, size_t window);

}  // namespace vemo::test
