// What every pipeline must stand: cancelling, failing allocations and threads, damaged files.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/context.h"
#include "engine_support.h"
#include "formats.h"
#include "support/memory_file.h"
#include "support/resources.h"

namespace vemo::test {

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace.
void PrintTo(const Format& format, std::ostream* stream) { *stream << format.name; }

namespace {

class EveryFormat : public testing::TestWithParam<Format> {
 protected:
  const std::string path_ =
      converted(small_song(), std::string("small.") + GetParam().name, GetParam().command);
  // The seed is fixed and the fixture is built anew for each test, so each test draws the same
  // numbers on every run.
  std::mt19937 random_{1};
};

bool has_thread_named(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string line;
    // A thread may end between the listing and the opening; its name then cannot be read and it is
    // passed over.
    if (std::getline(std::ifstream(task.path() / "comm"), line) && line == name) return true;
  }
  return false;
}

TEST_P(EveryFormat, IsRecognisedAndAnalysedOnANamedThread) {
  // The first read after the open waits, which holds the analysis while its thread is looked for.
  static std::atomic<bool> held;
  // Static, like the flag, because a lambda that turns into a plain function pointer cannot
  // capture.
  static decltype(zcmn_mfal::read) plain_read;
  const DiskFile file(path_);
  zcmn_mfal table = *file.table();
  plain_read = std::exchange(table.read, [](void* handle, void* buffer, uint32_t length) {
    while (held) std::this_thread::yield();
    return plain_read(handle, buffer, length);
  });

  // Declared before the log and the song, so that it is destroyed after them.
  const LeakCheck leak_check;
  const LogCapture log;
  const Song song = open_song(&table);
  ASSERT_TRUE(song);
  EXPECT_EQ(song->file_type, GetParam().file_type);
  // Raised only after the open, which reads on this thread and would hang, but before the extract
  // starts the analysis.
  held = true;
  vemo_extract(song.get());
  bool named = false;
  for (int tries = 0; tries < 5000 && !named; ++tries) {
    named = has_thread_named(GetParam().thread_name);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Has to fall before the wait for the end, or the reads would spin without end.
  held = false;
  EXPECT_TRUE(named);

  ASSERT_EQ(wait_for_end(song.get()), VEMO_STATE_FINISHED);
  EXPECT_FALSE(log.contains("QUICK_RET")) << log.text();
  // 102 windows, less the few that the borders of segments cost.
  int windows = 0;
  for (const auto& worker : song->workers) windows += worker.powers.size();
  // With windows of 1.2 s every 0.6 s, (62 - 1.2) / 0.6 + 1 gives the 102. Sums from 90 to 104
  // pass.
  EXPECT_NEAR(windows, 97, 7);
}

TEST_P(EveryFormat, QuitAndDeinitAtRandomMomentsLeaveNothingBehind) {
  const LeakCheck leak_check;
  const LogCapture log;
  for (int round = 0; round < 16; ++round) {
    const Song song = open_song(path_);
    ASSERT_TRUE(song);
    ASSERT_EQ(vemo_extract(song.get()), VEMO_OK);
    // The span doubles each round, from no wait at all in round 0 to just under 33 ms in round 15.
    std::this_thread::sleep_for(std::chrono::microseconds(random_() % (1 << round)));
    // Odd rounds go straight to vemo_deinit(), perhaps in the middle of the analysis.
    if (round % 2) continue;
    // Two threads quit the same song at once, and both must succeed. The join comes before the
    // song is destroyed, since the other thread still uses it.
    std::thread other([&] { EXPECT_EQ(vemo_quit(song.get()), VEMO_OK); });
    EXPECT_EQ(vemo_quit(song.get()), VEMO_OK);
    EXPECT_GE(vemo_get_stat(song.get()), VEMO_STATE_FINISHED);
    other.join();
  }
}

TEST_P(EveryFormat, SurvivesTheFailureOfEachAllocation) {
  // Windows of 7.5 s and two workers keep a run short, as the whole analysis is repeated for each
  // allocation.
  const ScopedConfig few_windows(7.5F, 7.5F, 2);
  const int allocations = fail_each_allocation([&] {
    const Analysis analysis = analyse_song(path_);
    EXPECT_TRUE(analysis.error < 0 || analysis.state >= VEMO_STATE_FINISHED);
  });
  EXPECT_GT(allocations, 20);
}

TEST_P(EveryFormat, AThreadThatCannotStartEndsTheAnalysis) {
  const LeakCheck leak_check;
  // Armed after the open, so that at 0 the analysis thread itself cannot start. At 1 that thread
  // runs and a worker fails, which still ends as finished, with a highlight of 0.
  EXPECT_EQ(analyse_song(path_, [] { fail_thread_start_after(0); }).state, VEMO_STATE_FAILED);

  const Analysis without_worker = analyse_song(path_, [] { fail_thread_start_after(1); });
  EXPECT_EQ(without_worker.state, VEMO_STATE_FINISHED);
  EXPECT_EQ(without_worker.highlight_ms, 0);
  EXPECT_TRUE(without_worker.worker_failed());
}

TEST_P(EveryFormat, DamagedFilesEndInARefusalOrAFinalState) {
  const ByteVector intact = read_file(path_);
  const LeakCheck leak_check;
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE(round);
    MemoryFile file(intact);
    // The rounds reach further and further, from the headers to the whole file.
    const size_t reach = std::max<size_t>(intact.size() >> (14 - round), 64);
    // The reach is 64 bytes at least and the whole file in round 14. The new length may be 0,
    // which tries an empty file.
    if (round % 3 == 0) file.bytes.resize(random_() % reach);
    // Round 0 belongs to the case above, so the modulus is not 0; it grows from 8 in round 1 to
    // 1,352 in round 13.
    if (round % 3 == 1) file.reads_until_failure = random_() % (8 * round * round);
    if (round % 3 == 2) {
      // The mask lies between 1 and 255, so no flip leaves its byte as it was.
      for (int flip = 0; flip < round * round; ++flip) file.bytes[random_() % reach] ^= 1 + random_() % 255;
    }
    const Analysis analysis = analyse_song(file.table());
    EXPECT_TRUE(analysis.error < 0 || analysis.state >= VEMO_STATE_FINISHED);
    // The song is gone by now, so each handle opened on the file must be closed, even after a
    // refusal.
    EXPECT_EQ(file.open_handles, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(, EveryFormat, testing::ValuesIn(formats),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace vemo::test
