// Whole streams against ffmpeg's decoding of them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

#include "support/aac_streams.h"

namespace vemo::test {
namespace {

// Each call has a decoder of its own, so no state passes between streams. The check is an EXPECT
// because gtest's ASSERT returns without a value, which a function that gives back samples cannot
// do.
Samples decode_file(const std::string& path) {
  const AdtsStream stream = read_adts(path);
  EXPECT_FALSE(stream.blocks.empty());
  return AacDecoder(plain_config(stream.sample_rate)).decode_all(stream.blocks);
}

// Different sizes end the helper early, since the error figures need sample to stand against
// sample. The rms limit catches a small error spread over the stream, the peak limit a single bad
// spot that a long stream would average away.
void expect_like_ffmpeg(const std::string& path, double rms_limit,
                        const std::string& reference_options = "") {
  SCOPED_TRACE(path);
  const Samples decoded = decode_file(path);
  const Samples reference = ffmpeg_pcm(path, 16, reference_options);
  ASSERT_EQ(decoded.size(), reference.size());
  const Difference error = difference(decoded, reference);
  EXPECT_LE(error.rms, rms_limit);
  EXPECT_LE(error.peak, 32);
}

TEST(Conformance, EverySampleRate) {
  for (const int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}) {
    expect_like_ffmpeg(encoded_aac("-t 1.5 -aac_is 0 -b:a 160k -ar " + std::to_string(rate)), 1.5);
  }
}

// The first stream leaves intensity stereo on, the others turn it off. In the third each of the
// six channels has its own source or gain, so swapped channels would show as an error.
TEST(Conformance, IntensityStereoProgramConfigAndSurround) {
  expect_like_ffmpeg(encoded_aac("-b:a 48k"), 1.5);
  expect_like_ffmpeg(encoded_aac("-aac_is 0 -b:a 160k -aac_pce 1"), 1.5);
  expect_like_ffmpeg(
      encoded_aac("-aac_is 0 -af 'pan=5.1|c0=c0|c1=c1|c2=0.5*c0|c3=0.2*c1|c4=0.3*c0|c5=0.4*c1' -b:a 768k"),
      1.5);
}

TEST(Conformance, PulsesAndShortWindows) {
  REQUIRE_VECTORS();
  expect_like_ffmpeg(vector_path("aac/lc-pulse.aac"), 1.5);
  expect_like_ffmpeg(vector_path("aac/lc-two-sce.aac"), 1.5);
}

TEST(Conformance, LongTermPrediction) {
  REQUIRE_VECTORS();
  expect_like_ffmpeg(vector_path("aac/ltp-stereo.aac"), 2);
}

// The channel map swaps channels 0 and 1 with 4 and 5 and leaves 2 and 3 alone.
TEST(Conformance, Coupling) {
  REQUIRE_VECTORS();
  expect_like_ffmpeg(vector_path("aac/lc-51-dependent-coupling.aac"), 2);
  // Both pairs are front elements, of which ffmpeg puts the second first.
  expect_like_ffmpeg(vector_path("aac/lc-51-independent-coupling.aac"), 2,
                     "-af 'channelmap=4|5|2|3|0|1:5.1'");
}

// Substituted noise is random, so powers are compared and not samples. The length passed along
// counts interleaved samples: 52,920 in mono, 2 * 52,920 = 105,840 in stereo.
TEST(Conformance, SubstitutedNoiseHasTheRightPower) {
  REQUIRE_VECTORS();
  for (const auto& [name, channels] :
       {std::pair{"aac/lc-pns-65s.aac", 1}, {"aac/adif-stereo-as-adts.aac", 2}}) {
    const Samples decoded = decode_file(vector_path(name));
    const Samples reference = ffmpeg_pcm(vector_path(name));
    ASSERT_EQ(decoded.size(), reference.size()) << name;
    EXPECT_LE(worst_power_difference_db(decoded, reference, channels * 52920), 0.3) << name;
  }
}

// The power of each channel of interleaved stereo between two frequencies, summed over Hann-windowed frames.
struct BandPower {
  double left = 0;
  double right = 0;

  double right_to_left_db() const { return 10 * std::log10(right / left); }
};

// Frames of 2,048 samples per channel follow each other without overlap, and a shorter rest is
// dropped. The sums are not scaled for the window or the number of frames, which cancels out in
// the ratio of the two channels.
BandPower band_power(const Samples& stereo, double low_hz, double high_hz) {
  constexpr int size = 2048;
  constexpr int rate = 44100;
  BandPower power;
  std::vector<std::complex<double>> bins(size);
  for (size_t start = 0; start + 2 * size <= stereo.size(); start += 2 * size) {
    for (int channel = 0; channel < 2; ++channel) {
      for (int i = 0; i < size; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / size);
        bins[i] = hann * stereo[start + 2 * i + channel];
      }
      // In-place radix-2 FFT.
      for (int i = 1, j = 0; i < size; ++i) {
        // j counts along with i in reversed bit order, by a carry that runs from the top bit down:
        // i = 1, 2, 3 gives j = 1024, 512, 1536. Swapping only when i < j exchanges each pair
        // once; a second swap would undo the first.
        int bit = size >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(bins[i], bins[j]);
      }
      for (int length = 2; length <= size; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / length);
        for (int first = 0; first < size; first += length) {
          std::complex<double> twiddle = 1;
          for (int k = 0; k < length / 2; ++k, twiddle *= step) {
            const std::complex<double> odd = twiddle * bins[first + k + length / 2];
            // This half has to be written first, because the next line overwrites the entry that
            // both need.
            bins[first + k + length / 2] = bins[first + k] - odd;
            bins[first + k] += odd;
          }
        }
      }
      double& sum = channel == 0 ? power.left : power.right;
      // A bin is 44,100 / 2,048 = 21.5 Hz wide, so 5,000 to 8,000 Hz takes bins 232 to 371. The
      // range from 8,000 Hz starts at bin 371 again, so neighbours share the bin at their border.
      for (int bin = static_cast<int>(low_hz * size / rate); bin < high_hz * size / rate; ++bin)
        sum += std::norm(bins[bin]);
    }
  }
  return power;
}

// Noise bands of the right channel of a pair with M/S, both beside noise (correlated) and beside lines in the
// left channel: every band at the right channel's own energy.
TEST(Conformance, NoiseInTheSecondChannelOfAPairHasItsOwnPower) {
  // The right channel is 1.19 times the left, about 1.5 dB louder, so a noise band given the left
  // channel's energy would miss the tolerance of 0.1 dB by far.
  const std::string path =
      made("pns-ms.aac",
           "ffmpeg -f lavfi -i 'anoisesrc=d=10:c=pink:r=44100:a=0.3:s=7' -af 'pan=stereo|c0=c0|c1=1.19*c0' "
           "-c:a aac -b:a 64k -aac_pns 1 -aac_ms 1 -aac_is 0 $OUT");
  const Samples decoded = decode_file(path);
  const Samples reference = ffmpeg_pcm(path);
  ASSERT_EQ(decoded.size(), reference.size());
  for (const auto& [low, high] : {std::pair{5000, 8000}, {8000, 11000}, {11000, 16000}}) {
    const double ours = band_power(decoded, low, high).right_to_left_db();
    const double theirs = band_power(reference, low, high).right_to_left_db();
    EXPECT_NEAR(ours, theirs, 0.1) << low << " to " << high << " Hz";
  }
}

TEST(Conformance, WithoutSbrAStreamDecodesAsItsCore) {
  REQUIRE_VECTORS();
  for (const std::string name : {"aac/sbr-stereo", "aac/ps-tones"}) {
    EXPECT_TRUE(decode_file(vector_path(name + ".aac")) == decode_file(vector_path(name + "-core.aac")))
        << name;
  }
}

TEST(Conformance, EveryBlockOfEveryStreamDecodesAndIsUsedUp) {
  REQUIRE_VECTORS();
  for (const std::string& path : vector_paths("aac", ".aac")) {
    // An ADIF stream has one header at its start and no ADTS frames to split it at.
    if (path.ends_with("/adif-stereo.aac")) continue;
    const AdtsStream stream = read_adts(path);
    ASSERT_FALSE(stream.blocks.empty()) << path;
    AacDecoder decoder(plain_config(stream.sample_rate));
    for (const ByteVector& block : stream.blocks) {
      ASSERT_EQ(decoder.decode(block), ZAAC_OK) << path << ", block " << decoder.status.frame_count;
      // A block that was read short or too far gives itself away here even if it decoded without
      // an error.
      ASSERT_EQ(decoder.status.bytes_consumed, block.size())
          << path << ", block " << decoder.status.frame_count;
    }
  }
}

}  // namespace
}  // namespace vemo::test
