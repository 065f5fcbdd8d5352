/*
 * Runs whole songs through the FLAC pipeline and checks the highlight, the error from opening, the
 * final state and the log. The songs are encoded by shell commands, with $IN and $OUT standing for
 * the files, except for one stream that is built frame by frame in memory because it must break a
 * rule of the format.
 */
#include "engine_support.h"
#include "flac/builder.h"
#include "support/memory_file.h"

namespace vemo::test {
namespace {

Analysis analyse_small_song(const std::string& command) {
  return analyse_song(converted(small_song(), "small.flac", command));
}

TEST(FlacPipeline, FindsTheDesignedHighlight) {
  // No code of a frame header can state this rate or this sample size, so the frames leave them to the
  // stream header. The WAV header is made to say that only the top 18 of the 24 bits count.
  const char* const rate_65537 = "sox $IN -r 65537 -t wavpcm - | flac --totally-silent -0 --lax -o $OUT -";
  // Octal 022 is 18, written over byte 38, the valid-bits field of the extensible format chunk.
  // conv=notrunc keeps the rest of the file behind that byte.
  const char* const bits_18 =
      "ffmpeg -i $IN -c:a pcm_s24le x.wav && printf '\\022' | dd of=x.wav bs=1 seek=38 conv=notrunc "
      "status=none"
      " && flac --totally-silent --lax -o $OUT x.wav";
  for (const char* command :
       {"flac --totally-silent -o $OUT $IN", "ffmpeg -i $IN -ar 96000 -sample_fmt s32 -lpc_type fixed $OUT",
        "ffmpeg -i $IN -af 'pan=mono|c0=c0' $OUT",
        "{ flac --totally-silent -0 -c $IN; head -c 8000 $IN; } >$OUT",
        "flac --totally-silent -0 --lax -b 32768 -o $OUT $IN", rate_65537, bits_18}) {
    expect_designed_highlight("designed.flac", command);
  }
}

TEST(FlacPipeline, TakesRatesFrom8To192Kilohertz) {
  const std::pair<int, int> cases[] = {
      {7999, VEMO_UNSUPPORTED}, {8000, VEMO_OK}, {192000, VEMO_OK}, {192001, VEMO_UNSUPPORTED}};
  for (const auto& [rate, error] : cases) {
    // Raw input has no header, so its format is spelled out. 100000 bytes are 50000 samples, 6.25
    // s at 8000 Hz.
    const std::string encode =
        "flac --totally-silent --lax --force-raw-format --endian=little --sign=signed --channels=1 --bps=16";
    const std::string path = made("rate.flac", "head -c 100000 /dev/zero | " + encode +
                                                   " --sample-rate=" + std::to_string(rate) + " -o $OUT -");
    EXPECT_EQ(analyse_song(path).error, error) << rate;
  }
}

TEST(FlacPipeline, FramesThatCannotBeTakenEndTheWorker) {
  const Analysis too_long = analyse_small_song(
      "sox $IN -b 24 -t wavpcm - vol 0.9 | flac --totally-silent --lax -b 65535 -o $OUT -");
  EXPECT_NE(too_long.log.find("zflacfd_get_frm() is error (-7), (thdn:"), std::string::npos) << too_long.log;
  EXPECT_NE(too_long.log.find("_vemo_mtproc_extfeature_flac_p() is failed."), std::string::npos);

  // The reader lets FIXED subframes of order 5 pass; the decoder refuses them.
  ByteBuilder bytes = StreamInfo{.block_size = 4608, .rate = 8000}.with_marker();
  // 4608 samples at 8000 Hz last 0.576 s, so 110 frames make 63.36 s, longer than the minute that
  // a song must exceed to be extractable. Numbers under 128 take one byte in a frame header, so
  // one field holds each.
  for (uint8_t number = 0; number < 110; ++number) {
    const FrameHeader header{.block_size_code = 5, .rate_code = 4, .fields = {number}};
    // Subframe type 13 is 8 + 5: FIXED of order 5, where the format ends at order 4.
    bytes.append(header.frame(subframe(13).put(0, 64)));
  }
  const Analysis refused = analyse_song(MemoryFile(bytes).table());
  EXPECT_NE(refused.log.find("zflacd_decode() is error (-5), (dec_fail_num:5)"), std::string::npos)
      << refused.log;
  EXPECT_TRUE(refused.worker_failed());
}

TEST(FlacPipeline, FourChannelsGiveNoWindowsAndSoNoHighlight) {
  const Analysis analysis = analyse_small_song("ffmpeg -i $IN -af aformat=channel_layouts=quad $OUT");
  EXPECT_EQ(analysis.state, VEMO_STATE_FINISHED);
  // -1 is what find_highlight() gives for an empty list of windows.
  EXPECT_EQ(analysis.highlight_ms, -1);
  EXPECT_FALSE(analysis.worker_failed());
}

}  // namespace
}  // namespace vemo::test
