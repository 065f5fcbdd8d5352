/*
 * Checks the arithmetic helpers at the edges of their ranges, at compile time where possible, and
 * compares the table-based maths with the standard library.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/fixed_point.h"
#include "common/table_math.h"
#include "common/units.h"

namespace vemo {
namespace {

// Undefined behaviour does not compile in a constant expression.
static_assert(wrap_add(INT32_MAX, 1) == INT32_MIN && wrap_abs(INT32_MIN) == INT32_MIN);
// Counts of 32 and more shift every bit out, leaving zero or the sign. A negative count shifts the
// other way.
static_assert(shift_left(1, 32) == 0 && shift_right(-5, 40) == -1 && shift_signed(-5, INT32_MIN) == -1);
static_assert(saturating_add(INT32_MIN, -1) == INT32_MIN && saturating_sub(0, INT32_MIN) == INT32_MAX);
static_assert(saturating_shift_left(-1, 200) == INT32_MIN && saturate<int16_t>(40000) == 32767);
static_assert(sign_extend(0b100, 3) == -4 && sign_extend(1, 0) == 0 && low_mask(32) == UINT32_MAX);
static_assert(truncate_to<int>(3e9F) == INT32_MAX && truncate_to<int>(-3e9) == INT32_MIN &&
              truncate_to<int>(-1.9) == -1);

TEST(Rescale, IsExactWhereTheProductOverflows) {
  EXPECT_EQ(rescale(-7, 3, 2), -10);
  EXPECT_EQ(rescale(7, 3, 0), 0);
  EXPECT_EQ(rescale(INT64_MAX, INT64_MAX - 1, INT64_MAX), INT64_MAX - 1);
  // The exact quotient ends in 356.67 and is cut towards zero, as -10.5 is above.
  EXPECT_EQ(rescale(1'000'000'000'000'007, -ticks_per_second, 3'000'000), -3'333'333'333'333'356);
  EXPECT_EQ(rescale(INT64_MAX, 3, 2), INT64_MAX);
}

TEST(TableMath, AgreesWithTheMathsLibrary) {
  for (double x = 0.01; x < 30; x *= 1.07) {
    EXPECT_NEAR(table_math::sin(-x), std::sin(-x), 1e-14);
    EXPECT_NEAR(table_math::cos(x), std::cos(x), 1e-14);
    EXPECT_NEAR(table_math::log(x), std::log(x), 1e-14);
    // exp and pow are compared as ratios: near x = 30, exp(-x) is about 1e-13, and an absolute
    // 1e-14 would say little.
    EXPECT_NEAR(table_math::exp(-x) / std::exp(-x), 1, 1e-14);
    EXPECT_NEAR(table_math::pow(x, 4.0 / 3) / std::pow(x, 4.0 / 3), 1, 1e-14);
    EXPECT_DOUBLE_EQ(table_math::sqrt(x), std::sqrt(x));
  }
}

}  // namespace
}  // namespace vemo
