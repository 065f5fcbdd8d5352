/*
 * Checks the arithmetic behind a highlight without opening a song: the power of one window, the
 * choice of the highlight from a list of powers, and the sample kernels that feed them. The
 * expected highlights come from a table of curves, the expected powers from decibels worked out by
 * hand.
 */
#include "engine/highlight.h"

#include <fstream>
#include <sstream>

#include "common/units.h"
#include "engine/sample_kernels.h"
#include "support/fixtures.h"
#include "support/kernel_harness.h"

namespace vemo::engine {
namespace {

using namespace test;

TEST(Highlight, AgreesWithASeparateModelOnEveryCurve) {
  std::ifstream table(source_path("tests/engine/power-curves.tsv"));
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.starts_with('#')) continue;
    std::istringstream fields(line);
    int64_t seconds = 0;
    int64_t expected = 0;
    std::string deciding_rule;
    fields >> seconds >> expected >> deciding_rule;
    std::vector<vemo_power_node> items;
    // The time is the index before the push times the hop of 600 ms, so the third power gets 1200.
    // The rotation below needs at least seven powers in each row.
    for (int32_t power = 0; fields >> power;) items.push_back({power, 600 * std::ssize(items)});
    // As if two workers had finished out of order.
    std::rotate(items.begin(), items.begin() + 7, items.end());
    ++rows;
    EXPECT_EQ(find_highlight(items, seconds * ticks_per_second, 0.6F, 1.2F), expected)
        << rows << " " << deciding_rule;
  }
  // A table that cannot be opened gives no rows and no failed comparison, so the count has to be
  // checked too.
  EXPECT_GT(rows, 40);
}

TEST(Highlight, NoWindowsAndTooFewWindows) {
  EXPECT_EQ(find_highlight({}, 100 * ticks_per_second, 0.6F, 1.2F), -1);
  // A single window is enough for an answer: 20, not the -1 of an empty list.
  vemo_power_node only = {50, 0};
  EXPECT_EQ(find_highlight({&only, 1}, 100 * ticks_per_second, 0.6F, 1.2F), 20);
}

TEST(Power, IsTheTruncatedDecibelsOfTheMeanSquare) {
  const struct {
    int16_t amplitude;
    int32_t sample_count, power;
  } cases[] = {{0, 1000, 0},       {100, 1000, 40},   {100, 10000, 30},
               {-32768, 1000, 90}, {32767, 1000, 90}, {316, 1000, 49}};
  for (const auto& c : cases) {
    PowerList list;
    ASSERT_TRUE(list.allocate(1));
    // The divisor is sample_count, not the length of the vector. 1000 samples of 100 sum to
    // 10,000,000: over 1000 that is 10000, or 40 dB, and over 10000 it is 1000, or 30 dB. For 316
    // the mean square 99856 gives 49.99 dB, cut to 49. Silence counts as 0.
    get_powerlv(&list, 600, c.sample_count, std::vector<int16_t>(1000, c.amplitude));
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list.items()[0].power, c.power) << c.amplitude;
    EXPECT_EQ(list.items()[0].time, 600);
  }
}

TEST(Power, KernelsMatchTheirTwins) {
  expect_twins(VEMO_TWINS(sum_of_squares), [](auto sum_of_squares, Trial& trial) {
    const int count = trial.number(0, 2000);
    // Starting one sample into the buffer denies the kernels any alignment beyond that of int16_t,
    // while the last sample still ends the buffer.
    const int16_t* samples = trial.input<int16_t>(count + 1) + 1;
    uint64_t plain = 0;
    for (int i = 0; i < count; ++i) plain += samples[i] * samples[i];
    EXPECT_EQ(sum_of_squares(samples, count), plain);
  });
  expect_twins(VEMO_TWINS(keep_first_of_two), [](auto keep_first_of_two, Trial& trial) {
    const int count = trial.number(0, 300);
    int16_t* pairs = trial.input<int16_t>(2 * count + 1) + 1;
    keep_first_of_two(pairs, count, trial.output<int16_t>(count));
    // The output may be the input itself. This call comes second because it overwrites the pairs
    // that the first one reads.
    keep_first_of_two(pairs, count, pairs);
  });
}

}  // namespace
}  // namespace vemo::engine
