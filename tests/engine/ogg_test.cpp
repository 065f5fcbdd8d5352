#include <filesystem>

#include "engine_support.h"
#include "support/memory_file.h"

namespace vemo::test {
namespace {

// A packet has the time at which its page ends, so highlights are late by up to a page.
TEST(OggPipeline, FindsTheHighlightInTheMixOfBothChannels) {
  constexpr int64_t page_ms = 1000;
  expect_designed_highlight("designed.ogg", "sox $IN both.wav remix 1 1; oggenc -Q -s 1 -o $OUT both.wav",
                            1200 + page_ms);
  // Only the right channel sounds, and a tag follows the last page.
  expect_designed_highlight("designed.ogg",
                            "sox $IN -r 8000 right.wav remix 0 1; ffmpeg -i right.wav -c:a libvorbis $OUT;"
                            "printf 'TAG%125s' >>$OUT",
                            1200 + page_ms);
}

TEST(OggPipeline, AnalysesSongsAsShipped) {
  // Emulated and instrumented builds have time for a sample only.
#if defined(__arm__) || defined(_GLIBCXX_ASSERTIONS)
  constexpr int stride = 15;
#else
  constexpr int stride = 1;
#endif
  for (int track = 1; std::filesystem::exists(song(track)); track += stride) {
    const Analysis analysis = analyse_song(song(track));
    EXPECT_EQ(analysis.state, VEMO_STATE_FINISHED) << track;
    EXPECT_FALSE(analysis.worker_failed()) << track << ": " << analysis.log;
  }
  EXPECT_EQ(analyse_song(song(2)).duration_ms, 197952);
}

TEST(OggPipeline, RefusesOtherCodecsRatesAndChannelCounts) {
  const std::pair<std::string, int> cases[] = {
      {"-f lavfi -i sine=d=2 -c:a flac", VEMO_CANNOT_OPEN},
      {"-f lavfi -i testsrc=d=2:s=32x32 -c:v libtheora", VEMO_CANNOT_OPEN},
      {"-f lavfi -i sine=d=2 -ar 96000 -c:a libvorbis", VEMO_UNSUPPORTED},
      {"-f lavfi -i sine=d=2 -ac 6 -c:a libvorbis", VEMO_CODEC_FAILED},
      {"-f lavfi -i testsrc=d=2:s=32x32 -f lavfi -i sine=d=2 -ar 48000 -c:v libtheora -c:a libvorbis",
       VEMO_OK},
  };
  for (const auto& [options, error] : cases) {
    EXPECT_EQ(analyse_song(made("short.ogg", "ffmpeg " + options + " $OUT")).error, error) << options;
  }
}

TEST(OggPipeline, ADamagedPageIsLoggedAsAReadError) {
  MemoryFile file(read_file(converted(small_song(), "small.ogg", "oggenc -Q -s 1 -o $OUT $IN")));
  // A page of an unknown version; bytes that are no page at all would be passed over.
  file.bytes[text_of(file.bytes).find("OggS", file.bytes.size() * 3 / 8) + 4] = 1;
  const Analysis analysis = analyse_song(file.table());
  EXPECT_NE(analysis.log.find("zoggds_get_frm() is error (-2), (thdn:1 /start:"), std::string::npos)
      << analysis.log;
  EXPECT_NE(analysis.log.find("_vemo_mtproc_extfeature_ogg_p() is failed."), std::string::npos);
}

}  // namespace
}  // namespace vemo::test
