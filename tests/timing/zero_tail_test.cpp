// A download that was preallocated and never finished ends in zeros. Opening such a file, and quitting its
// analysis, take no longer than they do without them.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "engine/engine_support.h"

namespace vemo::test {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

// 32-bit ARM, which runs emulated here, gets a longer tail and a looser limit.
#ifdef __arm__
constexpr int64_t tail_bytes = int64_t{1} << 30;
[[maybe_unused]] constexpr double open_limit_ms = 5000;
#else
constexpr int64_t tail_bytes = int64_t{512} << 20;
[[maybe_unused]] constexpr double open_limit_ms = 1000;
#endif

// A copy of `path` with the tail, or an empty string where the file system cannot hold it sparse.
std::string with_zero_tail(const std::string& path, const std::string& name) {
  std::string copy = scratch_path(name);
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  const auto size = static_cast<off_t>(std::filesystem::file_size(copy));
  struct stat status = {};
  if (truncate(copy.c_str(), size + tail_bytes) != 0 || stat(copy.c_str(), &status) != 0 ||
      status.st_blocks * 512 > 2 * size + (1 << 20)) {
    std::filesystem::remove(copy);
    return {};
  }
  return copy;
}

class ZeroTail : public testing::TestWithParam<const char*> {};

TEST_P(ZeroTail, OpensAndQuitsAsSoonAsWithout) {
  const std::string extension = GetParam();
  const std::string command =
      extension == "aac" ? "ffmpeg -i $IN -aac_coder fast -b:a 24k $OUT" : "lame --quiet -q 9 -b 32 $IN $OUT";
  const std::string path =
      with_zero_tail(converted(designed_song(), "designed." + extension, command), "tail." + extension);
  if (path.empty()) GTEST_SKIP() << "The file system cannot hold a sparse file";

  const auto start = std::chrono::steady_clock::now();
  const Song song = open_song(path);
  const Milliseconds opening = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(song);
  std::printf("%s: opened in %.1f ms\n", GetParam(), opening.count());
  vemo_info info = {};
  // At once, while the workers seek to their segments.
  EXPECT_EQ(vemo_extract(song.get()), VEMO_OK);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(vemo_quit(song.get()), VEMO_OK);
  const Milliseconds quitting = std::chrono::steady_clock::now() - asked;
  EXPECT_EQ(vemo_get_stat(song.get()), VEMO_STATE_FAILED);
  std::printf("%s: quit in %.1f ms\n", GetParam(), quitting.count());
#if defined(VEMO_TIMED_BUILD) || defined(__arm__)
  EXPECT_LT(opening.count(), open_limit_ms);
#endif
#ifdef VEMO_TIMED_BUILD
  EXPECT_LT(quitting.count(), 20);
#endif

  // The tail is no part of the song: these MP3 frames have no header frame that would give their length.
  const Song whole = open_song(path);
  ASSERT_TRUE(whole);
  ASSERT_EQ(vemo_extract(whole.get()), VEMO_OK);
  ASSERT_EQ(wait_for_end(whole.get()), VEMO_STATE_FINISHED);
  ASSERT_EQ(vemo_get_info(whole.get(), &info), VEMO_OK);
  EXPECT_NEAR(info.duration_ms, 150'000, 1000);
  EXPECT_NEAR(info.highlight_ms, designed_highlight_ms, 1200);
}

INSTANTIATE_TEST_SUITE_P(, ZeroTail, testing::Values("aac", "mp3"),
                         [](const auto& row) { return std::string(row.param); });

}  // namespace
}  // namespace vemo::test
