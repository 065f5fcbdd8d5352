// The spectral tools, where whole streams do not reach or cannot show a single step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "aac/decoder/coupling.h"
#include "aac/decoder/dequantise.h"
#include "aac/decoder/ltp.h"
#include "aac/decoder/stereo.h"
#include "aac/decoder/tns.h"
#include "support/aac_blocks.h"
#include "support/aac_streams.h"

namespace vemo::aac {
namespace {

using namespace test;

// The second block overlaps with a first one of the same content instead of with silence.
Samples decoded_twice(const ByteVector& block) { return AacDecoder().decode_all({block, block}); }

// Odd lines are positive and even ones negative or zero: 0, 21, -2, 23, -4 and so on.
ChannelSpec ramp(int count) {
  ChannelSpec channel = {.scale_factor = 140};
  for (int i = 0; i < count; ++i) channel.lines.push_back(i % 2 ? 20 + i : -i);
  return channel;
}

TEST(Dequantise, FollowsThePowerLawAndClampsBeyondIt) {
  std::array<int32_t, frame_length> lines = {1,    -8,    255,  -256, 256,  1023,
                                             1024, -1025, 4099, 8191, 8192, INT32_MIN};
  const auto quantised = lines;
  zaacd_inverse_quantization(lines.data());
  for (int i = 0; i < 16; ++i) {
    // Results have 11 fraction bits: -8 gives -(8^(4/3)) x 2048 = -32768. Magnitudes above 8191
    // count as 8191. The product with 1.0 comes before abs() because INT32_MIN has no positive
    // counterpart in 32 bits.
    const double magnitude = 2048 * std::pow(std::min(std::abs(1.0 * quantised[i]), 8191.0), 4.0 / 3);
    EXPECT_NEAR(lines[i], std::copysign(magnitude, quantised[i]), 0.5 + magnitude * 4e-6) << quantised[i];
  }
}

TEST(Dequantise, SmallScaleFactorsLeaveTheSignOrNothing) {
  // -32768 x 2^-11 is -16. A shift by 32 leaves just the sign, -1, and one step further the result
  // is 0.
  for (const auto& [exponent, negative] : {std::pair{-11, -16}, {-32, -1}, {-33, 0}}) {
    int32_t values[4] = {-32768};
    kernel::zaacd_apply_sf(exponent, 0, 4, values);
    EXPECT_EQ(values[0], negative);
  }
}

TEST(Noise, HasTheGeneratorsSequenceAndTheBandsEnergy) {
  std::array<int32_t, 16> lines;
  NoiseGenerator().fill(80, lines.data(), 16);
  // 1,013,904,223 is the generator's first state, and 3867 is that state shifted down by 18.
  // Comparing the ratio of two lines cancels the scaling to the band's energy.
  const uint32_t second_state = 1'013'904'223U * 16'664'525U + 1'013'904'223U;
  EXPECT_NEAR(1.0 * lines[1] / lines[0], (static_cast<int32_t>(second_state) >> 18) / 3867.0, 1e-4);
  double energy = 0;
  for (const double line : lines) energy += line * line;
  EXPECT_NEAR(std::log2(energy), 40, 1e-3);

  // A scale factor s asks for an energy of 2^(s/2): 2^40 for 80 above, but a quarter for -4, which
  // is too little for any line to reach 1.
  NoiseGenerator().fill(-4, lines.data(), 16);
  EXPECT_EQ(lines, decltype(lines){});
  // The root is rounded down: 2^40 - 1 gives 2^20 - 1, not 2^20.
  EXPECT_EQ(zaacd_isqrt64(UINT64_MAX), UINT32_MAX);
  EXPECT_EQ(zaacd_isqrt64((uint64_t{1} << 40) - 1), (1U << 20) - 1);
}

// The right band of a pair is noise; the left one is noise or lines. M/S makes noise in both correlated.
TEST(Noise, ABandOfTheSecondChannelHasItsOwnEnergy) {
  constexpr int band = 39;  // lines 640 to 671 at 44,100 Hz
  constexpr int first = 640;
  constexpr int width = 32;
  // Four steps of the scale factor double the amplitude, so 84 against 80 gives twice the left
  // line where M/S ties the two together. The last two cases each lack one condition for that, the
  // M/S flag or noise on the left, and the right band gets noise of its own.
  const struct {
    bool is_left_noise;
    bool ms_used;
    int right_energy;   // the left one is 80
    int right_to_left;  // line by line, or 0 where the two are not related
  } cases[] = {{true, true, 80, 1}, {true, true, 84, 2}, {true, false, 84, 0}, {false, true, 84, 0}};
  for (const auto& [is_left_noise, ms_used, right_energy, right_to_left] : cases) {
    SCOPED_TRACE(testing::Message() << is_left_noise << ms_used << right_energy);
    const auto block = std::make_unique<RawBlock>();
    block->channel_count = 2;
    for (Channel& channel : std::span(block->channels).first(2)) {
      WindowLayout& layout = channel.stream.layout;
      layout = {.max_sfb = band + 1, .window_count = 1, .group_count = 1, .group_length = {1}};
      layout.bands = long_bands[zaacd_rate_to_sfi(44100)];
      ASSERT_EQ(layout.bands.offsets[band], first);
      ASSERT_EQ(layout.bands.width(band), width);
    }
    Channel& left = block->channels[0];
    Channel& right = block->channels[1];
    left.stream.first_of_pair = true;
    left.stream.ms_mask = MsMask::per_band;
    left.stream.ms_used[band] = ms_used;
    left.stream.codebooks[band] = is_left_noise ? codebook::noise : codebook::escape;
    left.stream.scale_factors[band] = 80;
    // Where the left band is noise, these lines must be replaced: 32 of them at 2^20 have an
    // energy of 2^45, not 2^40.
    std::fill_n(&left.values[first], width, 1 << 20);
    right.stream.codebooks[band] = codebook::noise;
    right.stream.scale_factors[band] = right_energy;

    NoiseGenerator noise;
    apply_band_tools(*block, noise);
    double energy = 0;
    for (int i = first; i < first + width; ++i) {
      energy += std::pow(right.values[i], 2);
      if (right_to_left != 0) {
        ASSERT_NEAR(right.values[i], right_to_left * left.values[i], right_to_left == 1 ? 0 : 2);
      }
    }
    EXPECT_NEAR(std::log2(energy), right_energy / 2.0, 1e-3);
    if (right_to_left == 0) {
      EXPECT_FALSE(std::equal(&left.values[first], &left.values[first + width], &right.values[first]));
    }
  }
}

TEST(Intensity, OnlyAMaskPerBandInvertsIt) {
  // Codebook 15 copies the left channel in phase and 14 inverts it. A mask of 1 swaps the two
  // meanings; a mask of 2, M/S for all bands, does not.
  for (const auto& [book, ms_mask, sign] :
       {std::tuple{15, 0, 1}, {14, 0, -1}, {15, 1, -1}, {14, 1, 1}, {15, 2, 1}}) {
    const Samples pcm = decoded_twice(BlockBuilder().cpe(ramp(16), {.book = book}, ms_mask).end());
    // Silence would pass the comparison below, so the signal must be audible first.
    ASSERT_GT(power_db(pcm), 20);
    for (size_t i = 0; i < pcm.size(); i += 2)
      ASSERT_NEAR(pcm[i + 1], sign * pcm[i], 1) << book << ", " << ms_mask;
  }
}

TEST(Tns, FiltersInEitherDirectionAndTheAnalysisUndoesIt) {
  zaacd_stream_rec stream{};
  stream.layout.max_sfb = 1;
  zaacd_window_grouping(4, stream.layout);
  stream.tns.present = true;
  for (const bool downward : {false, true}) {
    stream.tns.windows[0] = {
        1, {{{.length = 49, .order = 1, .downward = downward, .resolution = 4, .indexes = {1}}}}};
    // Index 1 at a resolution of 4 bits stands for sin(pi / 15) = 0.208, so each line is about
    // -0.208 times the one before: 1000, -208, 43, -9. The 7 lies past the four lines of the
    // single band and must stay as it is, in both directions.
    std::array<int32_t, 5> lines = {1000, 0, 0, 0, 7};
    std::array<int32_t, 5> expected = {1000, -208, 43, -9, 7};
    if (downward) {
      std::reverse(lines.begin(), lines.end() - 1);
      std::reverse(expected.begin(), expected.end() - 1);
    }
    const auto original = lines;
    zaacd_tns_decode_frame(stream, lines.data());
    EXPECT_EQ(lines, expected);
    zaacd_tns_encode_frame(stream, lines.data());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i], original[i], 1);
  }
}

TEST(Tns, AHighOrderIsReadWholeAndCutToTwelve) {
  const auto with_order = [](int order) {
    ChannelSpec channel = ramp(16);
    channel.tns = [=](BitBuilder& bits) {
      bits.put(1, 2).flag(true).put(49, 6).put(order, 5).put(0, 2);
      // The indexes run -1, 0, 1. The twelfth is 1, so order 11 must sound different from order
      // 12. Those beyond the twelfth still have to be read, or the fields after them would be
      // misplaced.
      for (int i = 0; i < order; ++i) bits.put(i % 3 - 1, 4);
    };
    return decoded_twice(BlockBuilder().sce(channel).end());
  };
  EXPECT_TRUE(with_order(31) == with_order(12));
  EXPECT_FALSE(with_order(11) == with_order(12));
}

// Coefficient 7 stands for about 1.37. Without saturation the two estimates would differ by 32767
// / 23926 = 1.37; as both end at the 16-bit limit, their ratio is 1.
TEST(Ltp, TheEstimateSaturates) {
  const auto predicted = [](int16_t past, uint8_t coefficient) {
    LtpHistory history;
    history.fill(past);
    Channel channel{};
    channel.stream.layout.max_sfb = 1;
    zaacd_window_grouping(4, channel.stream.layout);
    channel.stream.ltp = {.present = true, .coefficient = coefficient, .lag = 100, .used = {true}};
    TransformScratch scratch;
    zaacd_ltp(history, WindowShape::sine, channel, scratch);
    return channel.values[0];
  };
  // 23,926 x 1.37 just fits 16 bits.
  EXPECT_NEAR(1.0 * predicted(32767, 7) / predicted(23926, 7), 1, 1e-3);
}

TEST(Coupling, GainsAreStepsOfAnEighthToAWholeOctave) {
  for (int scale = 0; scale < 4; ++scale) {
    for (int gain = -20; gain <= 120; ++gain) {
      // 1024 is a gain of one. It is halved by gain 8 at scale 0 and by gain 1 at scale 3.
      EXPECT_NEAR(zaacd_cc_gain(gain, scale), 1024 * std::exp2(-gain * std::exp2(scale - 3)), 1) << gain;
    }
  }
  // 1024 x 2^25 is 2^35, so the result saturates; at scale 0, -7000 means 875 octaves.
  EXPECT_EQ(zaacd_cc_gain(-25, 3), INT32_MAX);
  EXPECT_EQ(zaacd_cc_gain(-7000, 0), INT32_MAX);
}

// A silent pair that takes a coupling channel sounds like a pair that carries those lines itself.
TEST(Coupling, FollowsTheWindowsAndBandsOfTheCouplingChannel) {
  // The domain puts the coupling before or after TNS. No channel here uses TNS, so both must give
  // the same signal.
  for (const int cc_domain : {0, 1}) {
    ChannelSpec source = ramp(128);
    source.sequence = WindowSequence::eight_short;
    // A set bit joins a window to the one before: the groups have 3, 1 and 4 windows. Hence the
    // three sets of gains below.
    source.grouping = 0b1100111;
    const ChannelSpec silent = {
        .sequence = WindowSequence::eight_short, .max_sfb = 1, .book = codebook::zero};
    // The left channel takes it as it is, the right one halved and inverted by gains for each band.
    const auto coupling = [&](BitBuilder& bits) {
      bits.put(0, 4 + 1 + 3).flag(true).put(0, 4).put(0b11, 2).put(cc_domain, 1).flag(true).put(3, 2);
      put_channel(bits, source);
      bits.flag(false);
      // The first difference makes the gain 3 and the zeros keep it there for all bands. Its low
      // bit is the sign, so 3 means minus and one step, and a step is an octave at scale 3. Four
      // steps off the scale factor halve the direct signal likewise.
      for (int band = 0; band < 3 * source.max_sfb; ++band) put_difference(bits, band == 0 ? 3 : 0);
    };
    ChannelSpec inverted = source;
    inverted.scale_factor -= 4;
    for (int32_t& line : inverted.lines) line = -line;

    const Samples coupled =
        decoded_twice(BlockBuilder().element(ElementId::cce, coupling).cpe(silent, silent).end());
    const Samples direct = decoded_twice(BlockBuilder().cpe(source, inverted).end());
    ASSERT_EQ(coupled.size(), direct.size());
    EXPECT_GT(power_db(direct), 40);
    EXPECT_LE(difference(coupled, direct).peak, 1);
  }
}

}  // namespace
}  // namespace vemo::aac
