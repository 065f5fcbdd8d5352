/*
 * Checks the decoder's fixed-point arithmetic, in which a number is a mantissa and a count of
 * fraction bits, against exact results and double precision. value_of gives the double that a
 * number stands for, and expect_close compares by relative error. Edge cases are compared field by
 * field, while general accuracy is tested on random operands from a fixed seed.
 */
#include "wma/fast_float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "wma/standard/dequantise.h"
#include "wma/standard/lpc.h"

namespace vemo::wma {
namespace {

double value_of(fast_float a) { return std::ldexp(a.mantissa, -a.frac_bits); }

void expect_close(fast_float actual, double expected, double tolerance) {
  // The tolerance scales with the expected value, so an expected 0 would demand an exact 0.
  EXPECT_NEAR(value_of(actual), expected, std::abs(expected) * tolerance);
}

TEST(FastFloat, ConvertsAndNormalises) {
  // Both fields must match, not just the value. From 0x1FFFFFFF the standard normaliser shifts by
  // one and leaves bit 30 clear; the Pro one shifts by two and fills it.
  const std::pair<fast_float, fast_float> cases[] = {
      {fast_float_from_int(0), {0, 0}},
      {fast_float_from_int(-1), {30, -0x40000000}},
      {zwmads_norm_ff_rev({3, 0x3FFFFFFF}), {3, 0x3FFFFFFF}},
      {zwmads_norm_ff_rev({3, 0x1FFFFFFF}), {4, 0x3FFFFFFE}},
      {zwmadp_norm_ff_rev({3, 0x1FFFFFFF}), {5, 0x7FFFFFFC}},
      {zwmadp_norm_ff_rev({3, INT32_MIN}), {3, INT32_MIN}},
      {fast_float_from_float_std(1), fast_float_one},
      {fast_float_from_float_std(-1), {0, 0}},
      {fast_float_from_float_pro(0x1.8p40F), {-10, 0x60000000}},
      {fast_float_from_float_pro(0x1.8p-24F), {54, 0x40000000}},
      {ffltDivide({7, 99}, fast_float_one), {7, 99}},
      {fflt_sqrt({6, 0}), {6, 0}},
      {fflt_mask_power10(0), {28, 1 << 28}},
      {fflt_mask_power10(100), fflt_mask_power10(62)},
      {fflt_mask_power10(-100), fflt_mask_power10(-71)},
  };
  for (int number = 0; const auto& [actual, expected] : cases)
    EXPECT_TRUE(++number && actual == expected) << number;
  EXPECT_EQ(float_from_fast_float_pro({71, 5}), 0);
  EXPECT_EQ(float_from_fast_float_pro({-30, 5}), 0);
  EXPECT_EQ(float_from_fast_float_pro({-29, 5}), 5 * 0x1p29F);
}

TEST(FastFloat, AgreesWithDoublePrecision) {
  std::mt19937 random(1);
  const auto draw = [&] {
    // Bit 30 is always set and the sign bit clear, so the mantissa is normalised and can be
    // negated without overflow.
    return fast_float{static_cast<int>(random() % 60) - 10, static_cast<int32_t>(random() >> 2 | 1 << 30)};
  };
  for (int round = 0; round < 2000 && !HasFailure(); ++round) {
    const fast_float a = draw();
    const fast_float b = draw();
    const fast_float minus_b = {b.frac_bits, -b.mantissa};
    // Shifts of 1 to 31 give divisors of many magnitudes, and the lowest bit keeps them from being
    // 0.
    const auto n = static_cast<int32_t>(random() >> (1 + round % 31) | 1);
    const double x = value_of(a);
    const double y = value_of(b);
    expect_close(zwmadp_fflt_mpy(a, minus_b), -x * y, 1e-8);
    expect_close(fflt_mpy(a, b.mantissa, 31), x * b.mantissa * 0x1p-31, 1e-8);
    expect_close(ffltDivide(minus_b, a), -y / x, 1e-6);
    expect_close(fflt_div(a, n, 5), x * 32 / n, 1e-4);
    expect_close(fflt_add(a, b), x + y, 1e-8);
    // Near-equal operands cancel, so the error is measured against their sum, not their
    // difference.
    EXPECT_NEAR(value_of(fflt_add(a, minus_b)), x - y, (x + y) * 1e-8);
    expect_close(fflt_sqrt(a), std::sqrt(x), 3e-4);
    expect_close(standard::sqrt_ratio_fastfloat(a, b), std::sqrt(x / y), 2e-6);
    expect_close(zwmad_calc_wquant(a, round % 72), x * std::pow(10, -(round % 72) / 16.0), 1e-6);
    expect_close(fflt_mask_power10(round % 63), std::pow(10, round % 63 / 16.0), 1e-7);
  }
}

TEST(FastFloat, RoundsToMultiplesAwayFromZero) {
  // A tie such as 3 between 2 and 4 goes outward, while 5 is nearer to 4 than to 8. The last two
  // cases fix the results at widths of 0 and 32 bits.
  constexpr int cases[][3] = {{3, 1, 4}, {-3, 1, -4}, {-1, 1, -2}, {5, 2, 4},
                              {6, 2, 8}, {-5, 0, -6}, {9, 32, 0}};
  for (const auto& [value, bits, expected] : cases) EXPECT_EQ(wmaiiround2ton(value, bits), expected) << value;
}

TEST(QuantisationStep, FollowsTheDecibelsAndSaturates) {
  for (const int db : {-40, -8, 18, 20, 77, 145, 146, 156}) {
    expect_close(standard::zwmads_iq_calc_qstep(db), std::pow(10, db / 20.0), 1e-6);
  }
  // 156 dB gives about 6.31e7, just under 2^26, which is 6.71e7; 157 dB would pass it with 7.08e7.
  for (const int db : {157, 400, 1 << 20}) expect_close(standard::zwmads_iq_calc_qstep(db), 0x1p26, 1e-6);
}

}  // namespace
}  // namespace vemo::wma
