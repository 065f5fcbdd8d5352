// The encoder's stages, against formulas and figures worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aac/encoder/block_writer.h"
#include "aac/encoder/gain_search.h"
#include "aac/encoder/high_pass.h"
#include "aac/encoder/quantiser.h"
#include "aac/encoder/reservoir.h"
#include "aac/encoder/transform.h"
#include "support/kernel_harness.h"
#include "vemo/aac_encoder.h"

namespace vemo::aac::encoder {
namespace {

TEST(EncoderStages, HighPassFollowsItsDifferenceEquation) {
  test::expect_twins(VEMO_TWINS(zaace_hpf), [](auto kernel, test::Trial& trial) {
    kernel(trial.input<int32_t>(2), trial.input<int16_t>(frame_length), trial.output<int16_t>(frame_length));
  });
  // With a single impulse as input the output is the impulse response. The two leading zeros in y
  // stand for past outputs, so output n is y[n + 2]: first 4311.5, then -8622.9 - 0.5071679 *
  // 4311.5 = -10809.5.
  std::array<int16_t, frame_length> input = {10000}, output;
  int32_t state[2] = {};
  kernel::zaace_hpf(state, input.data(), output.data());
  std::vector<double> y = {0, 0};
  for (const double forward : {4311.457, -8622.913, 4311.457, 0.0, 0.0, 0.0}) {
    y.push_back(forward - 0.5071679 * y.back() + 0.2174147 * y[y.size() - 2]);
    EXPECT_NEAR(output[y.size() - 3], y.back(), 3);
  }
}

TEST(EncoderStages, LowPassKeepsTheAffordableLines) {
  const auto kept = [](int lines, uint32_t rate, int kilobits) {
    std::vector<int32_t> spectrum(lines, 1);
    zaace_tf_lpf(spectrum, {zaacd_rate_to_sfi(rate), bandwidth_for(kilobits)});
    return std::ranges::count(spectrum, 1);
  };
  EXPECT_EQ(bandwidth_for(16), 1'321'728);
  EXPECT_EQ(bandwidth_for(32), 2'048'000);
  EXPECT_EQ(bandwidth_for(64), 3'713'024);
  EXPECT_EQ(kept(frame_length, 44100, 64), 675);
  EXPECT_EQ(kept(short_length, 44100, 64), 85);
  EXPECT_EQ(kept(frame_length, 8000, 16), frame_length);
}

TEST(EncoderStages, QuantiserFollowsThePowerLaw) {
  Powers powers;
  // The magnitudes rise geometrically from 1 to max_magnitude, which covers small and large ones
  // alike. A magnitude of 2 gives (128 * 2) ^ 0.75 = 64.
  for (int i = 0; i < frame_length; ++i) {
    const auto magnitude = static_cast<uint32_t>(std::pow(max_magnitude, i / (frame_length - 1.0)));
    powers[i] = zaace_qpow34(magnitude);
    const double exact = std::pow(128.0 * magnitude, 0.75);
    ASSERT_NEAR(powers[i], exact, 0.6 + 1e-6 * exact) << magnitude;
  }
  Lines quantised;
  for (int gain = 1; gain <= max_gain; ++gain) {
    zaace_fq_qxr_pow(gain, powers, quantised);
    const double step = std::exp2(3 * (84 - gain) / 16.0);
    for (int i = 0; i < frame_length; i += 7) {
      const double exact = powers[i] * step + 0.4054;
      // gain_floor has to name the lowest gain that keeps the value below 8,192. The powers rise
      // with i, so the first one that is too large ends the check of this gain. Cutting off the
      // fraction lands between exact - 1 and exact, hence the comparison with exact - 0.5 and a
      // tolerance hardly above a half.
      ASSERT_EQ(gain >= gain_floor(powers[i]), exact < 8192) << gain << " " << powers[i];
      if (exact >= 8192) break;
      ASSERT_NEAR(quantised[i], exact - 0.5, 0.502) << gain << " " << powers[i];
    }
  }
}

TEST(EncoderStages, NormalisesTo23Bits) {
  // The result is the value times 2 to the exponent, cut towards zero: -0x800001 / 2 gives
  // -0x400000. INT32_MIN / 256 would be -0x800000, whose magnitude needs a 24th bit, so it is held
  // at -0x7FFFFF.
  for (const auto [value, normalised, exponent] : {std::array<int32_t, 3>{0, 0, 0},
                                                   {1, 1 << 22, 22},
                                                   {-3, -(3 << 21), 21},
                                                   {-0x800001, -0x400000, -1},
                                                   {INT32_MIN, -0x7FFFFF, -8}}) {
    // None of the expected exponents, so the zero input also shows that the exponent is written.
    int32_t applied = 99;
    EXPECT_EQ(zaace_fq_norm(value, &applied), normalised);
    EXPECT_EQ(applied, exponent);
  }
}

TEST(EncoderStages, OnlyShortBlocksDrawOnTheReservoir) {
  Reservoir reservoir(2972, 2);  // 128 kbit/s at 44.1 kHz: 9,316 bits, and nothing is lent below 1,863
  const auto budgets = [&](bool is_short) {
    reservoir.start_frame(is_short);
    return std::array{reservoir.fq_onpe(0), reservoir.fq_onpe(1)};
  };
  EXPECT_EQ(budgets(false), (std::array{1466, 1466}));
  EXPECT_EQ(budgets(true), (std::array{1464 + 677, 1464 + 677}));
  // 1,862 is one less than the 1,863 below which nothing is lent, so the next short frame gets its
  // bare 1,464 bits.
  reservoir.settle(1464 + 9316 - 1862);
  EXPECT_EQ(budgets(true), (std::array{1464, 1464}));

  reservoir = Reservoir(12288 - 2002, 2);  // lends 1,001 bits at most
  // The loan of 1,001 bits is odd, and the second channel gets the bit left over.
  EXPECT_EQ(budgets(true), (std::array{5121 + 500, 5121 + 501}));
  // So many unused bits go beyond the range of int32_t; the fill has to stop at its maximum and
  // not wrap.
  for (int silent_frame = 0; silent_frame < 500'000; ++silent_frame) reservoir.settle(0);
  EXPECT_EQ(reservoir.fill(), INT32_MAX);
}

TEST(EncoderStages, GainSearchTakesTheStepsWorkedOutByHand) {
  struct Case {
    GainSearch::Terms terms;  // a budget of 1,600 has a tolerance of 150
    std::vector<int> costs;
    std::vector<int> gains;
  };
  // In the second row 2,600 bits are too many and the gain rises to 157, then 1,100 are too few
  // and it falls to 154, where 1,500 lies between 1,450 and 1,600 and ends the search.
  const Case cases[] = {
      {{1600, 1, 3, 0}, {1451}, {150}},
      {{1600, 1, 3, 0}, {2600, 1100, 1500}, {150, 157, 154}},
      {{1600, 160, 3, 0}, {600, 700, 600}, {160, 161, 162}},              // the floor plus the attempts
      {{1600, 1, 3, 0}, {1700, 1700, 1700, 1400}, {150, 151, 153, 158}},  // a leap
      {{1600, 1, 3, 0}, {1200, 2000, 1800, 1200}, {150, 147, 149, 150}},  // back to what came near
      {{1600, 1, 3, 5000}, {1700, 1000, 1700}, {150, 151, 150}},          // the reservoir pays
      {{1600, 1, 2, 5000}, {1700, 1000, 1700}, {150, 151, 150}},          // also when time is up
      {{-20000, 1, 2, 0}, {14, 14, 14}, {150, 202, 255}},                 // nothing fits
  };
  for (const Case& test : cases) {
    GainSearch search(test.terms, 150);
    std::vector<int> gains;
    for (size_t i = 0; i < test.costs.size(); ++i) {
      gains.push_back(search.gain());
      // The gain is read before its cost is handed in. The answer says whether to go on, so it has
      // to be false at the last cost and not sooner.
      EXPECT_EQ(search.advance(test.costs[i]), i + 1 < test.costs.size()) << &test - cases;
    }
    EXPECT_EQ(gains, test.gains);
  }
}

TEST(EncoderStages, CountsTheRareFields) {
  // 8,191 is 4,096 + 4,095: eight ones and a zero announce a remainder of 12 bits, which makes 8 +
  // 1 + 12 = 21.
  EXPECT_EQ(zaace_fq_calc_bit_esc(-8191).bits, 0xFFU << 13 | 4095);
  EXPECT_EQ(zaace_fq_calc_bit_esc(-8191).length, 21);

  CodedChannel channel = {.max_sfb = 31};
  // One section takes a codebook of 4 bits, a length of 31, which as all ones calls for another
  // field, and a 0 to end it.
  EXPECT_EQ(zaace_section_data<BitMode::count>(nullptr, channel), 4 + 5 + 5);

  // Intensity positions form a chain of their own. The differences are 0, 1, none, 0 and -1.
  channel = {.max_sfb = 5,
             .global_gain = 100,
             .codebooks = {1, codebook::intensity_in_phase, 0, codebook::intensity_out_of_phase, 1},
             .scale_factors = {100, 1, 7, 1, 99}};
  // Band 2 has codebook 0, so its 7 must not count, and band 4 is taken against band 0: 99 - 100 =
  // -1.
  EXPECT_EQ(zaace_scf_data<BitMode::count>(nullptr, channel), 1 + 4 + 1 + 3);
}

}  // namespace
}  // namespace vemo::aac::encoder
