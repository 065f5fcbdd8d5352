#include "engine/analysis.h"

#include <thread>

#include "common/units.h"
#include "engine/context.h"
#include "engine/pipeline.h"
#include "support/fixtures.h"

namespace vemo::engine {
namespace {

constexpr int64_t landing_offset = 1234;  // ticks

// Lands a little after each target, as a reader that stops at the start of a frame does.
struct LandingReader final : Reader {
  explicit LandingReader(bool its_seek_fails) : seek_fails(its_seek_fails) {}

  int seek(int64_t target, int64_t& reached) override {
    reached = target + landing_offset;
    return seek_fails ? -1 : 0;
  }

  int read(std::span<uint8_t> /*buffer*/, FrameInfo& /*frame*/) override { return end_of_data; }

  const bool seek_fails;
};

// Leaves the segment as the analysis thread set it.
void* keep_segment(void* /*worker*/) { return nullptr; }

TEST(Analysis, CutsTheSongIntoSegmentsOnTheGridOfHops) {
  constexpr int64_t s = ticks_per_second;
  const struct {
    int64_t duration;
    bool seek_fails;
    int64_t starts[4];
    int64_t ends[4];
  } cases[] = {
      // A border lies on the last hop at or before a quarter; a worker ends where the seek to it lands.
      {100 * s,
       false,
       {0, 246 * s / 10, 498 * s / 10, 75 * s},
       {246 * s / 10 + landing_offset, 498 * s / 10 + landing_offset, 75 * s + landing_offset, 100 * s}},
      {100 * s, true, {0, 246 * s / 10, 498 * s / 10, 75 * s}, {246 * s / 10, 498 * s / 10, 75 * s, 100 * s}},
      // Only the first 480 s count.
      {600 * s, true, {0, 120 * s, 240 * s, 360 * s}, {120 * s, 240 * s, 360 * s, 480 * s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    Owned<vemo_ctx> song = make_owned<vemo_ctx>();
    ASSERT_TRUE(song);
    song->config = {0, 0.6F, 1.2F, {}, 4, {}};
    song->duration = c.duration;
    ASSERT_TRUE(song->workers.allocate(4));
    for (vemo_worker& worker : song->workers) {
      worker.index = static_cast<int>(&worker - song->workers.data());
      ASSERT_TRUE(emplace<LandingReader>(worker.reader, c.seek_fails));
    }

    std::thread([&] { analyse(song.get(), {"analysis", keep_segment, "keep_segment"}); }).join();
    EXPECT_EQ(song->state, VEMO_STATE_FINISHED);
    EXPECT_EQ(song->highlight_ms, -1);  // nothing was measured
    EXPECT_EQ(song->duration, std::min(c.duration, 480 * s));
    for (const vemo_worker& worker : song->workers) {
      EXPECT_EQ(worker.segment_start, c.starts[worker.index]) << worker.index;
      EXPECT_EQ(worker.segment_end, c.ends[worker.index]) << worker.index;
    }
  }
}

}  // namespace
}  // namespace vemo::engine
