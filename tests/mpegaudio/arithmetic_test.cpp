/*
 * Checks the fixed-point helpers in three ways: small products against exact integers, extreme
 * inputs against the limits they must clamp to, and the logarithm, the reciprocal and the
 * requantiser against floating-point formulas within a tolerance. The operands of the product test
 * are chosen so that halving leaves a remainder, which makes a variant that rounds or aligns
 * differently visible in the last digit. The tests share no state, but the 64-bit products inside
 * the first test pass one low word along and depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mpegaudio/layer3/requantise.h"
#include "vemo/mpegaudio_math.h"

namespace vemo::mpegaudio {
namespace {

constexpr int32_t min = INT32_MIN;
constexpr int32_t max = INT32_MAX;
// One less than the high word of min * min: that product is 2^62, whose high word is 0x40000000.
constexpr int32_t guard = 0x3FFFFFFF;

TEST(Arithmetic, ProductsAreAlignedAndGuarded) {
  constexpr int32_t half = 0x40000000;
  constexpr int32_t b = -0x102;  // half of it is odd
  // The full product is -258 * 2^30. Its high word is -64.5, floored to -65; doubled first it is
  // exactly -129, and the _m variant doubles the floored -65 to get -130.
  EXPECT_EQ(zmp123_mul(half, b), -0x41);
  EXPECT_EQ(zmp123_muldd(half, b), -0x81);
  EXPECT_EQ(zmp123_muldd_m(half, b), -0x82);
  EXPECT_EQ(zmp123_square(-half), half / 2);
  EXPECT_EQ(zmp123_mulddsr(half, b, 4), -9);
  // A shift beyond the word width must leave the sign, so -129 ends at -1 and not at 0.
  EXPECT_EQ(zmp123_mulddsr(half, b, 40), -1);
  EXPECT_EQ(zmp123_mulddsr1(half, b), -0x41);
  EXPECT_EQ(zmp123_mulddsl(half, b, 4), -0x810);
  EXPECT_EQ(zmp123_mulddsl(half, b, 32), 0);
  EXPECT_EQ(zmp123_mulddsl_m(half, b, 4), -0x820);
  EXPECT_EQ(zmp123_mulddsl_m(half, b, 31), 0);
  EXPECT_EQ(zmp123_mulddsl1(half, b), -0x102);
  // The shift comes before the low bits are dropped: 3 * 2^30 is 1.5 * 2^31, and 1.5 * 16 is 24.
  // Truncating first would give 16.
  EXPECT_EQ(zmp123_mul_ss_left_sft(half, 3, 4), 24);
  EXPECT_EQ(zmp123_mul_us(0xC0000000, -10), -15);
  EXPECT_EQ(zmp123_mul_ss_1632(1 << 24, b), 2 * b);

  uint32_t low = 7;
  EXPECT_EQ(zmp123_muldd64(half, b, &low), -0x41);
  EXPECT_EQ(low, 0x80000000);
  // Adds 0.75 * 2^32 to -64.5 * 2^32. The low words carry over, so the high word rises by one
  // although the added product has a high word of zero.
  EXPECT_EQ(zmp123_mladd64(-0x41, half, 3, &low), -0x40);
  EXPECT_EQ(low, 0x40000000U);

  // Doubling 2^62 overflows, and this variant wraps to min where those below return the guard.
  EXPECT_EQ(zmp123_muldd(min, min), min);
  for (const int32_t result : {zmp123_mul(min, min), zmp123_mulddsr(min, min, 5), zmp123_mulddsr1(min, min),
                               zmp123_muldd64(min, min, &low), zmp123_mladd64(1, min, min, &low)}) {
    EXPECT_EQ(result, guard);
  }
  // The guarded calls leave the low word alone. Had the first stored that of 2^62, this would be
  // zero.
  EXPECT_EQ(low, 0x40000000U);
}

TEST(Arithmetic, SumsSaturateAndBitsAreCounted) {
  EXPECT_EQ(zmp123_round_off(0x7FFF8000), max);
  EXPECT_EQ(zmp123_round_off(-1), 0x7FFF);
  EXPECT_EQ(zmp123_sadd(max, 1), max);
  EXPECT_EQ(zmp123_sadd(min, -1), min);
  EXPECT_EQ(zmp123_clz(0), 32);
  EXPECT_EQ(zmp123_clz(1), 31);
  EXPECT_EQ(zmp123_cls(0), 31);
  EXPECT_EQ(zmp123_cls(-1), 31);
  EXPECT_EQ(zmp123_cls(1), 30);
}

TEST(Arithmetic, LogarithmAndReciprocalFollowTheRealOnes) {
  // The counter is 64 bits wide because the last step goes past INT32_MAX.
  for (int64_t wide = 1 << 30; wide <= max; wide += 1'000'003) {
    const auto x = static_cast<int32_t>(wide);
    ASSERT_NEAR(zmp123_loge(x), std::ldexp(std::log(std::ldexp(x, -31)), 31), 16) << x;

    const int32_t small = x >> 9;
    uint8_t exponent = 3;
    const int32_t logarithm = zmp123_log_approx(small, &exponent);
    ASSERT_NEAR(std::ldexp(logarithm, exponent - 31), std::log(std::ldexp(small, 3 - 31)), 1e-7) << x;

    const int32_t reciprocal = zmp123_div(-small, &exponent);
    // The operand has nine spare bits. Normalised it lies in [0.5, 1), so the reciprocal reaches 2
    // in magnitude and takes one more bit: 9 + 1.
    ASSERT_EQ(exponent, 10);
    ASSERT_NEAR(std::ldexp(reciprocal, -30), -1 / std::ldexp(small, 9 - 31), 2e-7) << x;
  }
}

TEST(Requantiser, FollowsTheFormulaAndSaturates) {
  for (int exponent = -400; exponent <= 45; ++exponent) {
    SmallValues small;
    small.set_exponent(exponent);
    for (const int magnitude : {1, 2, 14, 15, 16, 1023, 1024, 1029, 8206}) {
      const double exact =
          std::min<double>(std::pow(magnitude, 4.0 / 3) * std::exp2(exponent / 4.0 + 27), max);
      const int32_t value = zmp123d_requant(magnitude, exponent);
      // The constant covers results near zero, where a relative bound would vanish; the factor
      // covers large ones. Magnitude 1 at exponent 0 gives 2^27, and from exponent 16 on it is
      // clamped to max.
      ASSERT_NEAR(value, exact, 3 + exact * 3e-5) << magnitude << " at " << exponent;
      if (magnitude == 1) {
        ASSERT_EQ(zmp123d_pow2q(exponent), value);
      }
      if (magnitude < SmallValues::magnitudes) {
        ASSERT_EQ(small(magnitude, false), value);
        ASSERT_EQ(small(magnitude, true), -value);
      }
    }
  }
}

}  // namespace
}  // namespace vemo::mpegaudio
