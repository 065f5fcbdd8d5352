#include "vemo/mp4.h"

#include "engine_support.h"
#include "support/aac_streams.h"

namespace vemo::test {
namespace {

std::string designed_m4a() {
  return converted(designed_song(), "designed.m4a", "ffmpeg -i $IN -aac_coder fast -b:a 96k $OUT");
}

std::string designed_with_video() {
  return converted(
      designed_m4a(), "designed.mp4",
      "ffmpeg -f lavfi -i color=s=32x32:r=2:d=150 -i $IN -c:a copy -c:v libx264 -bf 0 -g 10 $OUT");
}

void expect_highlight_in(const std::string& path) {
  const Analysis analysis = analyse_song(path);
  ASSERT_EQ(analysis.state, VEMO_STATE_FINISHED) << analysis.log;
  EXPECT_FALSE(analysis.worker_failed()) << analysis.log;
  EXPECT_NEAR(analysis.highlight_ms, designed_highlight_ms, 1200);
}

void expect_highlight_in_fragments(const std::string& options) {
  expect_highlight_in(
      converted(designed_with_video(), "fragments.mp4", "ffmpeg -i $IN -c copy " + options + " $OUT"));
}

TEST(Mp4Pipeline, FindsTheHighlightInM4a) { expect_highlight_in(designed_m4a()); }

TEST(Mp4Pipeline, FindsTheHighlightBesideAVideoTrack) { expect_highlight_in(designed_with_video()); }

// ffmpeg's sample entry says two channels.
TEST(Mp4Pipeline, FindsTheHighlightInMonoMp3) {
  expect_designed_highlight("mono.mp4",
                            "ffmpeg -i $IN -af 'pan=mono|c0=c0' -c:a libmp3lame -compression_level 9 $OUT");
}

TEST(Mp4Pipeline, FindsTheHighlightByASegmentIndex) {
  expect_highlight_in_fragments("-movflags dash+global_sidx+frag_keyframe+skip_trailer -brand dash");
}

TEST(Mp4Pipeline, FindsTheHighlightByARandomAccessTable) { expect_highlight_in_fragments("-f ismv"); }

TEST(Mp4Pipeline, FindsTheHighlightInFragmentsWithoutAnIndex) {
  expect_highlight_in_fragments("-movflags empty_moov+frag_keyframe+skip_trailer -brand dash");
}

TEST(Mp4Pipeline, RefusesWhatItCannotDecode) {
  const struct {
    const char* options;
    int error;
    const char* log;
  } cases[] = {
      {"-f lavfi -i color=s=32x32:d=1", VEMO_CANNOT_OPEN, ""},
      {"-f lavfi -i sine=d=1 -c:a ac3", VEMO_UNSUPPORTED,
       "vemo_mp4a_open() is failed. unsupported fourcc(858612577)\n"},
      {"-f lavfi -i sine=d=1 -f mov", VEMO_UNSUPPORTED, "unsupported fourcc(1630826605)\n"},
      {"-f lavfi -i sine=d=1:r=96000", VEMO_UNSUPPORTED,
       "unsupported sample rate (aacf hz:96000, aacd hz:96000)\n"},
  };
  for (const auto& [options, error, log] : cases) {
    const Analysis analysis = analyse_song(made("refused.mp4", std::string("ffmpeg ") + options + " $OUT"));
    EXPECT_EQ(analysis.error, error) << options;
    EXPECT_NE(analysis.log.find(log), std::string::npos) << analysis.log;
  }
}

TEST(Mp4Pipeline, GetHzTellsTheRateWithSbr) {
  REQUIRE_VECTORS();
  const DiskFile file(vector_path("aac/ps-tones.mp4"));
  zmp4fd_file_info info;
  const Scoped<zmp4fd_ctx, zmp4fd_delete> demuxer(zmp4fd_create(file.table(), 0, &info, nullptr));
  const Scoped<zmp4fds_ctx, zmp4fds_close> stream(zmp4fds_open(demuxer.get(), 0, nullptr));
  AacDecoder decoder(plain_config(22050));
  EXPECT_EQ(vemo_mp4aac_get_hz(stream.get(), decoder.get()), 44100);
  EXPECT_EQ(vemo_mp4aac_get_hz(nullptr, decoder.get()), -1);
}

}  // namespace
}  // namespace vemo::test
