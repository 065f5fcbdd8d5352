// The kernels are held against their NEON twins only in their generic form. This holds the form that the
// processor at hand gets against the scalar operations.
#include "common/lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <random>

#include "common/fixed_point.h"

namespace vemo {
namespace {

using Values = std::array<int32_t, lane_count>;

Values random_values(std::mt19937& random) {
  // The ends of the range and the values around 0 are where saturation and wrapping take effect.
  constexpr int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX};
  Values values;
  for (int32_t& value : values) {
    // A quarter of the draws are extremes. The others are shifted right by 0 to 31 bits with their
    // sign kept, so that small magnitudes turn up beside large ones.
    value = random() % 4 == 0 ? extremes[random() % std::size(extremes)]
                              : static_cast<int32_t>(random()) >> random() % 32;
  }
  return values;
}

TEST(Lanes, ComputeWhatTheScalarOperationsDo) {
  std::mt19937 random(1);
  for (int round = 0; round < 2000; ++round) {
    const Values a = random_values(random);
    const Values b = random_values(random);
    // Runs through 0 to 31, so that 2,000 rounds try each shift at least 62 times.
    const int count = round % 32;
    std::array<Values, 6> results;
    with_lanes([&]<Lanes L>(L) {
      const L x = L::load(a.data());
      const L y = L::load(b.data());
      saturating_add(x, y).store(&results[0]);
      saturating_sub(x, y).store(&results[1]);
      saturating_shift_left(x, count).store(&results[2]);
      wrap_abs(x).store(&results[3]);
      mul_high(x, y).store(&results[4]);
      // Multiplies all lanes by the one factor b[0], which is why the expected value takes b[0]
      // and not b[i].
      mul_wide(x, b[0]).template narrowed<28>().store(&results[5]);
    });
    for (int i = 0; i < lane_count; ++i) {
      // Keeps the order of the results above, since k picks from both.
      const std::array expected = {saturating_add(a[i], b[i]),
                                   saturating_sub(a[i], b[i]),
                                   saturating_shift_left(a[i], count),
                                   wrap_abs(a[i]),
                                   mul_high(a[i], b[i]),
                                   mul_shift<28>(a[i], b[0])};
      for (size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(results[k][i], expected[k]) << "operation " << k << " of " << a[i] << " and " << b[i];
    }
  }
}

TEST(Lanes, MoveBetweenRowsAndColumns) {
  // One more than the four columns that are moved, so the fifth shows whether the gap is left
  // alone.
  constexpr int stride = 5;
  std::array<int32_t, lane_count * stride> block;
  // Counting from 1 keeps 0 free as the mark of an untouched place in the copy.
  std::iota(block.begin(), block.end(), 1);
  std::array<Values, 4> columns;
  decltype(block) copy = {};
  with_lanes([&]<Lanes L>(L) {
    const auto loaded = L::load_columns(block.data(), stride);
    for (int i = 0; i < 4; ++i) loaded[i].store(&columns[i]);
    L::store_columns(loaded, copy.data(), stride);
  });
  for (int i = 0; i < std::ssize(block); ++i) {
    const bool is_moved = i % stride < 4;
    EXPECT_EQ(copy[i], is_moved ? block[i] : 0);
    // Column first, then row: i = 7 is row 1, column 2, so columns[2][1] must hold 8.
    EXPECT_TRUE(!is_moved || columns[i % stride][i / stride] == block[i]) << i;
  }
}

}  // namespace
}  // namespace vemo
