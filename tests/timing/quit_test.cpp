// How soon vemo_quit returns while an analysis runs. CTest runs this program alone, so that other tests do
// not take the cores that the workers need to see the request.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/engine_support.h"
#include "engine/formats.h"

namespace vemo::test {

void PrintTo(const Format& format, std::ostream* stream) { *stream << format.name; }

namespace {

class Quit : public testing::TestWithParam<Format> {};

TEST_P(Quit, ReturnsWithinTwentyMilliseconds) {
  using Milliseconds = std::chrono::duration<double, std::milli>;
  // Long enough that a quit at any of these moments finds the workers busy.
  const std::string path =
      converted(designed_song(), std::string("designed.") + GetParam().name, GetParam().command);
  Milliseconds worst{0};
  int cancelled = 0;
  for (int round = 0; round < 16; ++round) {
    const Song song = open_song(path);
    ASSERT_TRUE(song);
    ASSERT_EQ(vemo_extract(song.get()), VEMO_OK);
    std::this_thread::sleep_for(std::chrono::microseconds(250 * round));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(vemo_quit(song.get()), VEMO_OK);
    const Milliseconds took = std::chrono::steady_clock::now() - start;
    if (vemo_get_stat(song.get()) != VEMO_STATE_FAILED) continue;
    ++cancelled;
    worst = std::max(worst, took);
  }
  EXPECT_GT(cancelled, 8);
  std::printf("%s: the slowest of %d quits took %.2f ms\n", GetParam().name, cancelled, worst.count());
#ifdef VEMO_TIMED_BUILD
  EXPECT_LT(worst.count(), 20);
#endif
}

INSTANTIATE_TEST_SUITE_P(, Quit, testing::ValuesIn(formats), [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace vemo::test
