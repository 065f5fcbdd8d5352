/*
 * Runs whole WAV files through analyse_song() and checks the highlight time, the error and the
 * log. Songs come from the shipped tracks, from ffmpeg and sox commands, or from small_song() held
 * in a MemoryFile, where a test can change header bytes or make reads fail before it hands over
 * file.table().
 */
#include "engine_support.h"
#include "support/memory_file.h"

namespace vemo::test {
namespace {

TEST(WavPipeline, FindsTheHighlightOfRealSongs) {
  const std::pair<int, int64_t> highlights[] = {
      {2, 93600}, {14, 36000}, {16, 22800}, {24, 63000}, {26, 75000}};
  for (const auto& [track, highlight] : highlights) {
    EXPECT_EQ(analyse_song(converted(song(track), "song.wav", "oggdec -Q -o $OUT $IN")).highlight_ms,
              highlight)
        << track;
  }
}

TEST(WavPipeline, MeasuresTheFirstChannelWhateverTheLayout) {
  for (const char* command :
       {"cp $IN $OUT", "ffmpeg -i $IN $OUT", "ffmpeg -i $IN -f wav - >$OUT",
        "sox $IN -t wavpcm $OUT remix 1 2 2 2 2 2", "sox $IN -t wavpcm $OUT remix 1 2 2"}) {
    expect_designed_highlight("designed.wav", command, 0);
  }
}

TEST(WavPipeline, ALoudStartGivesZeroAndNotANegativeTime) {
  // The tone has amplitude 0.5 for 20 s and 0.2 for the other 42 s, so the loudest part begins
  // with the very first sample.
  const Analysis analysis =
      analyse_song(made("loud-start.wav",
                        "ffmpeg -f lavfi -i \"aevalsrc='sin(2*PI*440*t)*if(lt(t,20),0.5,0.2)'"
                        ":s=44100:d=62\" -c:a pcm_s16le -bitexact -map_metadata -1 $OUT"));
  EXPECT_EQ(analysis.highlight_ms, 0);
  EXPECT_FALSE(analysis.worker_failed());
}

TEST(WavPipeline, RefusesWhatIsNotPlain16BitPcm) {
  const struct {
    size_t offset;
    uint32_t value;
    int bytes;
  } patches[] = {{20, 3, 2}, {20, 0xFFFE, 2}, {22, 0, 2}, {22, 9000, 2}, {24, 0, 4},
                 {24, 1, 4}, {24, 48001, 4},  {34, 8, 2}, {34, 24, 2}};
  // Offsets 20, 22, 24 and 34 are the format tag, channels, sample rate and bits per sample,
  // provided that the fmt chunk comes first. Only the low patch.bytes bytes of value are copied,
  // so the neighbouring fields keep theirs.
  for (const auto& patch : patches) {
    MemoryFile file(read_file(small_song()));
    std::memcpy(&file.bytes[patch.offset], &patch.value, patch.bytes);
    EXPECT_EQ(analyse_song(file.table()).error, VEMO_UNSUPPORTED) << patch.offset << ": " << patch.value;
  }
}

TEST(WavPipeline, AReadErrorIsLoggedAndGivesHighlightZero) {
  MemoryFile file(read_file(small_song()));
  file.reads_until_failure = 60;
  const Analysis analysis = analyse_song(file.table());
  // A failed read still finishes the analysis, so the log has to show the failure.
  EXPECT_EQ(analysis.state, VEMO_STATE_FINISHED);
  EXPECT_EQ(analysis.highlight_ms, 0);
  EXPECT_NE(analysis.log.find("zwavd_get_frm() is error (-4), (thdn:0 /start:0), (dmx_start:"),
            std::string::npos);
  EXPECT_NE(analysis.log.find("_vemo_mtproc_extfeature_wav_p() is failed. goto QUICK_RET.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vemo::test
