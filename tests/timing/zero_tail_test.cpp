// Songs whose download was preallocated and never finished: gigabytes of zeros follow the audio. Opening them
// must not read the zeros, and a quit must not wait for a search through them. The tails are holes of sparse
// files, which take no room on the disk.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "engine/engine_support.h"

namespace vemo::test {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int64_t tail_size = int64_t{5} << 30;
constexpr size_t stream_info_total_offset = 8 + 10;  // a 64-bit word whose low 36 bits are the sample count
constexpr uint64_t total_mask = (uint64_t{1} << 36) - 1;

// Held where nothing instruments the code; the emulator of the ARM build is given five times as long.
#if defined(VEMO_TIMED_BUILD)
constexpr std::optional<double> open_limit_ms = 1000;
#elif defined(__arm__)
constexpr std::optional<double> open_limit_ms = 5000;
#else
constexpr std::optional<double> open_limit_ms;
#endif

// The song, with a STREAMINFO sample count for FLAC, followed by `tail` zeros. Empty where the file system
// holds no sparse file.
std::string with_zero_tail(const std::string& source, const std::string& name, std::optional<uint64_t> total,
                           int64_t tail) {
  ByteVector bytes = read_file(source);
  if (total) {
    const uint64_t word = load_be<uint64_t>(&bytes[stream_info_total_offset]);
    store_be(&bytes[stream_info_total_offset], (word & ~total_mask) | *total);
  }
  const std::string path = scratch_path(name);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (file < 0) return {};
  const int64_t size = std::ssize(bytes) + tail;
  struct stat status = {};
  const bool is_sparse = write(file, bytes.data(), bytes.size()) == std::ssize(bytes) &&
                         ftruncate(file, static_cast<off_t>(size)) == 0 && fstat(file, &status) == 0 &&
                         status.st_size == size && (tail == 0 || int64_t{status.st_blocks} * 512 < size / 2);
  close(file);
  if (!is_sparse) unlink(path.c_str());
  return is_sparse ? path : std::string();
}

struct Case {
  const char* name;
  const char* extension;  // of the song, which tells ffmpeg what to write
  const char* command;
  std::optional<uint64_t> total;  // of samples, written into a FLAC file's STREAMINFO
};

void PrintTo(const Case& row, std::ostream* stream) { *stream << row.name; }

class ZeroTail : public testing::TestWithParam<Case> {};

TEST_P(ZeroTail, OpensAtOnceAndQuitsAtOnce) {
  const Case& row = GetParam();
  const std::string song = converted(small_song(), std::string(row.name) + "." + row.extension, row.command);
  const std::string path = with_zero_tail(song, row.name, row.total, tail_size);
  if (path.empty()) GTEST_SKIP() << "The file system holds no sparse file";

  // A file that claims more samples than it has is analysed as long as it claims, so its segments differ.
  const Analysis tailed = analyse_song(path);
  ASSERT_EQ(tailed.state, VEMO_STATE_FINISHED) << tailed.log;
  EXPECT_FALSE(tailed.worker_failed()) << tailed.log;
  if (row.total.value_or(0) == 0) {
    const Analysis whole = analyse_song(with_zero_tail(song, std::string(row.name) + ".whole", row.total, 0));
    EXPECT_EQ(tailed.duration_ms, whole.duration_ms);
    EXPECT_EQ(tailed.highlight_ms, whole.highlight_ms);
  }

  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(open_song(path));
  const Milliseconds opening = std::chrono::steady_clock::now() - start;
  std::printf("%s: opened in %.1f ms\n", row.name, opening.count());
  if (open_limit_ms) {
    EXPECT_LT(opening.count(), *open_limit_ms);
  }

  Milliseconds worst{0};
  for (int round = 0; round < 8; ++round) {
    const Song tailed_song = open_song(path);
    ASSERT_TRUE(tailed_song);
    ASSERT_EQ(vemo_extract(tailed_song.get()), VEMO_OK);
    std::this_thread::sleep_for(std::chrono::microseconds(500 * round));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(vemo_quit(tailed_song.get()), VEMO_OK);
    worst = std::max<Milliseconds>(worst, std::chrono::steady_clock::now() - start);
  }
  std::printf("%s: the slowest quit took %.2f ms\n", row.name, worst.count());
#ifdef VEMO_TIMED_BUILD
  EXPECT_LT(worst.count(), 20);
#endif
}

const Case cases[] = {
    {"flac_without_total", "flac", "flac -s -o $OUT $IN", 0},
    {"flac_claiming_all", "flac", "flac -s -o $OUT $IN", total_mask},
    {"ogg", "ogg", "oggenc -Q -s 1 -o $OUT $IN", std::nullopt},
    {"adts", "aac", "ffmpeg -i $IN -aac_coder fast -b:a 24k $OUT", std::nullopt},
    // Without a header frame that gives its length, the length of an MP3 stream is estimated from its end.
    {"mp3", "mp3", "lame --quiet -q 9 -b 32 -t $IN $OUT", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(, ZeroTail, testing::ValuesIn(cases),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace vemo::test
