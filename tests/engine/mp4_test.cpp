/*
 * Runs the MP4 pipeline on plain files, on files in fragments and on one made by the project's own
 * encoder and writer, and expects the highlight of the designed song each time. The helpers build
 * on each other: the song becomes M4A, gains a video track and is then cut into fragments. Other
 * tests call the reader or the decoder directly, or patch a file in memory.
 */
#include "vemo/mp4.h"

#include <algorithm>

#include "common/units.h"
#include "engine/context.h"
#include "engine_support.h"
#include "support/aac_encoding.h"
#include "support/memory_file.h"
#include "vemo/mp4_writer.h"

namespace vemo::test {
namespace {

constexpr char to_aac[] = "ffmpeg -i $IN -aac_coder fast -b:a 96k $OUT";  // ADTS or M4A, as $OUT is named

std::string designed_m4a() { return converted(designed_song(), "designed.m4a", to_aac); }

std::string designed_with_video() {
  // Two pictures a second and a key frame every ten make a key frame every 5 s, which is where
  // frag_keyframe later cuts the fragments.
  return converted(
      designed_m4a(), "designed.mp4",
      "ffmpeg -f lavfi -i color=s=32x32:r=2:d=150 -i $IN -c:a copy -c:v libx264 -bf 0 -g 10 $OUT");
}

void expect_highlight_in(const std::string& path) {
  const Analysis analysis = analyse_song(path);
  ASSERT_EQ(analysis.state, VEMO_STATE_FINISHED) << analysis.log;
  EXPECT_FALSE(analysis.worker_failed()) << analysis.log;
  // Lossy coding and its delay may move the result, so it may be off by one window of 1.2 s, or
  // two hops.
  EXPECT_NEAR(analysis.highlight_ms, designed_highlight_ms, 1200);
}

std::string in_fragments(const std::string& options) {
  return converted(designed_with_video(), "fragments.mp4", "ffmpeg -i $IN -c copy " + options + " $OUT");
}

void expect_highlight_in_fragments(const std::string& options) { expect_highlight_in(in_fragments(options)); }

// With no sample tables in the moov box and no table at the end, a seek has nothing to look up.
constexpr const char* without_index = "-movflags empty_moov+frag_keyframe+skip_trailer -brand dash";

TEST(Mp4Pipeline, FindsTheHighlightInM4a) { expect_highlight_in(designed_m4a()); }

TEST(Mp4Pipeline, FindsTheHighlightBesideAVideoTrack) { expect_highlight_in(designed_with_video()); }

TEST(Mp4Pipeline, FindsTheHighlightInAFileOfOurOwnEncoderAndWriter) {
  constexpr int32_t rate = 16000;
  // In bits 00010 1000 0001 000: object type 2 (LC), rate index 8 (16000 Hz), one channel and
  // three clear flags.
  constexpr uint8_t lc_16000_mono[] = {0x14, 0x08};
  const Samples source = ffmpeg_pcm(designed_song(), 16, "-af 'pan=mono|c0=c0' -ar 16000");
  const Blocks blocks = encode_aac({24000, rate, 1}, source);

  const std::string path = scratch_path("own.m4a");
  const DiskFile file(path);
  const zmp4fm_params brands = {};
  Scoped<zmp4fm_ctx, zmp4fm_delete> writer(zmp4fm_create(file.table(), &brands, nullptr));
  const zmp4fms_params params = {.media_type = ZCMN_MT_AAC,
                                 .profile = ZMP4FMS_AAC_PROFILE_FIRST,
                                 .chunk_size = 16384,
                                 .media = {.audio = {rate, 16, 1}},
                                 .codec = {.config = {lc_16000_mono, 2}}};
  zmp4fms_ctx* track = zmp4fms_open(writer.get(), &params);
  // Times count 10,000,000 units to a second. At 16000 Hz a sample is exactly 625 units, so the
  // sum of the block lengths gathers no rounding error.
  for (uint64_t time = 0; const ByteVector& block : blocks) {
    ASSERT_EQ(zmp4fms_put_frm(track, block.data(), block.size(), &time, true), ZMP4FM_OK);
    time += uint64_t{10'000'000} * ZAACE_FRAME_SAMPLES / rate;
  }
  // The writer must be gone before the file is read, so that the file is complete.
  writer.reset();

  expect_highlight_in(path);
  const std::string copy = saved("own.m4a", read_file(path));
  // At this level ffmpeg prints only warnings and errors, so empty output means that it had none.
  EXPECT_EQ(output_of("command ffmpeg -nostdin -v warning -i " + copy + " -f null - 2>&1"), "");
  EXPECT_EQ(ffmpeg_pcm(copy).size(), blocks.size() * ZAACE_FRAME_SAMPLES);
}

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
  expect_highlight_in_fragments(without_index);
}

// Such a seek reads every sample up to its target, which no quit should have to wait for.
TEST(Mp4Pipeline, AQuitEndsASeekThroughFragmentsWithoutAnIndex) {
  const MemoryFile file(read_file(in_fragments(without_index)));
  const Song song = open_song(file.table());
  ASSERT_TRUE(song);
  // The reader is driven directly and vemo_extract() is never called, so no worker thread uses it
  // at the same time.
  engine::vemo_worker& worker = song->workers[0];
  const auto bytes_read_by_seek = [&] {
    const int64_t before = file.bytes_read;
    int64_t reached = 0;
    const int result = worker.reader->seek(100 * ticks_per_second, reached);
    return std::pair(result, file.bytes_read - before);
  };

  // The flag is set before the seek, which must then fail after reading less than a tenth of what
  // the same seek reads once the flag is cleared.
  worker.quit = true;
  const auto [result_when_quit, read_when_quit] = bytes_read_by_seek();
  EXPECT_NE(result_when_quit, 0);
  worker.quit = false;
  const auto [result, read] = bytes_read_by_seek();
  EXPECT_EQ(result, 0);
  EXPECT_LT(read_when_quit * 10, read);
}

TEST(Mp4Pipeline, RefusesWhatItCannotDecode) {
  // The log prints a fourcc as a number with its first character in the lowest byte: 858612577 is
  // 0x332D6361, "ac-3", and 1630826605 is "mp4a". An empty text is found in any log, so the first
  // case checks the error alone.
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

// A core coder exists only under scalable layers, so an LC stream that sets dependsOnCoreCoder is LC all the
// same, even when its configuration ends before the delay that the flag announces.
TEST(Mp4Pipeline, AnLcStreamThatSetsDependsOnCoreCoderHasItsHighlight) {
  const std::string adts = converted(designed_song(), "designed.aac", to_aac);
  const std::string path = converted(adts, "copied.m4a", "ffmpeg -i $IN -c copy $OUT");
  MemoryFile patched(read_file(path));
  std::vector<uint8_t>& bytes = patched.bytes;
  // In the esds box, a DecoderSpecificInfo of two bytes (a size that ffmpeg writes in four) holding what the
  // ADTS headers tell: LC, 44.1 kHz, stereo, and the three flags of GASpecificConfig clear.
  constexpr uint8_t esds[] = {'e', 's', 'd', 's'};
  constexpr uint8_t lc_44100_stereo[] = {0x05, 0x80, 0x80, 0x80, 0x02, 0x12, 0x10};
  constexpr uint8_t depends_on_core_coder = 1 << 1;
  // If the box is missing, the second search starts at the end and returns the end, so one
  // assertion covers both searches.
  const auto box = std::search(bytes.begin(), bytes.end(), std::begin(esds), std::end(esds));
  const auto info = std::search(box, bytes.end(), std::begin(lc_44100_stereo), std::end(lc_44100_stereo));
  ASSERT_NE(info, bytes.end());
  // The last three bits of the configuration are the flags, and dependsOnCoreCoder is the middle
  // one.
  info[std::size(lc_44100_stereo) - 1] |= depends_on_core_coder;  // 12 10 becomes 12 12

  const Analysis analysis = analyse_song(patched.table());
  ASSERT_EQ(analysis.state, VEMO_STATE_FINISHED) << analysis.log;
  EXPECT_FALSE(analysis.worker_failed()) << analysis.log;
  // The flag must not change the decoded sound at all, so the result has to equal that of the
  // unpatched file, not just come close.
  EXPECT_EQ(analysis.highlight_ms, analyse_song(path).highlight_ms);
  EXPECT_NEAR(analysis.highlight_ms, designed_highlight_ms, 1200);
}

TEST(Mp4Pipeline, GetHzTellsTheRateWithSbr) {
  REQUIRE_VECTORS();
  const DiskFile file(vector_path("aac/ps-tones.mp4"));
  zmp4fd_file_info info;
  const Scoped<zmp4fd_ctx, zmp4fd_delete> demuxer(zmp4fd_create(file.table(), 0, &info, nullptr));
  const Scoped<zmp4fds_ctx, zmp4fds_close> stream(zmp4fds_open(demuxer.get(), 0, nullptr));
  // The decoder is set up with the core rate of 22050 Hz. SBR doubles it, so 44100 can only come
  // from looking at the stream.
  AacDecoder decoder(plain_config(22050));
  EXPECT_EQ(vemo_mp4aac_get_hz(stream.get(), decoder.get()), 44100);
  EXPECT_EQ(vemo_mp4aac_get_hz(nullptr, decoder.get()), -1);
}

}  // namespace
}  // namespace vemo::test
