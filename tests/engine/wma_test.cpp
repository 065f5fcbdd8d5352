#include "engine/pipelines/wma.h"
#include "asf/builder.h"
#include "engine/context.h"
#include "engine_support.h"
#include "support/byte_builder.h"
#include "support/memory_file.h"
#include "support/pcm.h"

namespace vemo::test {
namespace {

// How many samples one worker draws from the whole file.
int64_t samples_through_a_worker(const std::string& path) {
  const Song song = open_song(path);
  engine::vemo_worker& worker = song->workers[0];
  EXPECT_TRUE(worker.ring.allocate());
  worker.segment_end = INT64_MAX;
  int64_t count = 0;
  engine::Window window;
  while (produce_window(&worker, worker.shape.window_bytes, &window, {"read"}) == VEMO_OK) {
    count += worker.shape.hop_bytes / 2;
  }
  return count + std::ssize(window);
}

void expect_clean_analysis_of_long_file(const std::string& path) {
  SCOPED_TRACE(path);
  const Analysis analysis = analyse_song(path);
  EXPECT_EQ(analysis.state, VEMO_STATE_FINISHED);
  EXPECT_GT(analysis.duration_ms, 60000);
  EXPECT_GT(analysis.highlight_ms, 0);
  EXPECT_FALSE(analysis.worker_failed()) << analysis.log;
  EXPECT_EQ(analysis.log.find("corruption"), std::string::npos) << analysis.log;
}

TEST(WmaPipeline, LosesNoSamples) {
  const std::string path =
      converted(small_song(), "small.wma", "ffmpeg -i $IN -t 20 -c:a wmav2 -b:a 24k $OUT");
  EXPECT_EQ(samples_through_a_worker(path), std::ssize(ffmpeg_pcm(path)));
  REQUIRE_VECTORS();
  EXPECT_EQ(samples_through_a_worker(vector_path("wma/v2-44k-stereo-96k.wma")), 184320);
  EXPECT_EQ(samples_through_a_worker(vector_path("wma/v2-8k-mono-one-byte-packets.asf")), 217088);
  EXPECT_EQ(samples_through_a_worker(vector_path("wmapro/lossless-44k-16bit.wma")), 44975);
  EXPECT_EQ(samples_through_a_worker(vector_path("wmapro/lossless-44k-24bit-raw-tiles.wma")), 10143);
  EXPECT_EQ(samples_through_a_worker(vector_path("wmapro/lossless-48k-24bit-quiet.wma")), 92160);
  EXPECT_EQ(samples_through_a_worker(vector_path("wmapro/pro-44k-stereo-24bit-silence.wma")), 162496);
  EXPECT_EQ(samples_through_a_worker(vector_path("wmapro/pro-44k-stereo-16bit-plus1-48k.wma")), 44975);
  EXPECT_EQ(samples_through_a_worker(vector_path("wmapro/pro-44k-stereo-16bit-plus1-5s.wma")), 220500);
  // Ten frames more than ffmpeg gives, from the cut last packet, which ffmpeg refuses as too short; they
  // equal ffmpeg's when it is given the packet filled up with zeros.
  EXPECT_EQ(samples_through_a_worker(vector_path("wmapro/pro-48k-5.1-24bit-cut.wma")), 229376);
  // Those of a file that is cut inside its only packet.
  EXPECT_EQ(samples_through_a_worker(vector_path("wild/wma-lossless-one-packet.wma")), 26624);
}

TEST(WmaPipeline, TakesTheFirstAudioStreamOfTheHeader) {
  REQUIRE_VECTORS();
  // Two bit rates of one programme: the first is described inside its Extended Stream Properties.
  const std::string path = vector_path("wild/wma-two-bit-rates.wma");
  EXPECT_EQ(open_song(path)->sample_rate, 16000);
  EXPECT_EQ(samples_through_a_worker(path), 16384);
}

TEST(WmaPipeline, APayloadMayHoldMoreThanTheRing) {
  // Packets of one byte, each a silent frame of 512 samples, which ffmpeg copies into payloads of 4096.
  constexpr int packets = 8192;
  ByteBuilder wav;
  wav.text("RIFF").u32le(48 + packets).text("WAVEfmt ").u32le(28);
  wav.u16le(ZCMN_FORMAT_WMA_V2).u16le(1).u32le(8000).u32le(16).u16le(1).u16le(16).u16le(10).fill(10);
  wav.text("data").u32le(packets).fill(packets);
  const std::string path = converted(saved("silence.wav", wav), "silence.wma", "ffmpeg -i $IN -c copy $OUT");
  EXPECT_EQ(samples_through_a_worker(path), (packets - 1) * 512);
}

TEST(WmaPipeline, FindsTheDesignedHighlight) {
  for (const char* command :
       {"ffmpeg -i $IN -c:a wmav2 -b:a 128k $OUT", "ffmpeg -i $IN -c:a wmav1 -ar 22050 -b:a 64k $OUT",
        "ffmpeg -f lavfi -i testsrc=s=32x32:r=5:d=150 -i $IN -c:v wmv2 -c:a wmav2 -ar 22050 -b:a 48k $OUT"}) {
    expect_designed_highlight("designed.asf", command, 2000);
  }
}

TEST(WmaPipeline, AnalysesLongFilesOfOtherEncoders) {
  REQUIRE_VECTORS();
  expect_clean_analysis_of_long_file(vector_path("wma/v2-32k-stereo-32k-long.wma"));
  expect_clean_analysis_of_long_file(vector_path("wma/v1-22k-mono-20k-lpc-long.asf"));
}

TEST(WmaPipeline, AnalysesALongLosslessFile) {
  REQUIRE_VECTORS();
  // The whole packets of 9.7 s of music, seven times over.
  expect_clean_analysis_of_long_file(converted(
      vector_path("wmapro/lossless-44k-16bit-music-cut.wma"), "lossless.wma",
      "ffmpeg -i $IN -c copy -frames:a 78 once.wma && ffmpeg -stream_loop 6 -i once.wma -c copy $OUT"));
}

TEST(WmaPipeline, ACutPacketInMidStreamCostsNoLaterPacket) {
  REQUIRE_VECTORS();
  // The file ends in a cut packet, which each join puts in mid-stream, and each copy begins where decoding
  // can.
  constexpr int64_t once = 428032;
  EXPECT_EQ(samples_through_a_worker(converted(vector_path("wmapro/lossless-44k-16bit-music-cut.wma"),
                                               "thrice.wma", "ffmpeg -stream_loop 2 -i $IN -c copy $OUT")),
            3 * once);
}

TEST(WmaPipeline, AnalysesALongProFile) {
  REQUIRE_VECTORS();
  // Five packets, 36 times over. Looping loses the duration of the last, so their times are set anew.
  expect_clean_analysis_of_long_file(
      converted(vector_path("wmapro/pro-48k-stereo-24bit-cut.wma"), "pro.wma",
                "ffmpeg -i $IN -c copy -frames:a 5 once.wma && ffmpeg -stream_loop 35 -i once.wma -c copy "
                "looped.wma && "
                "ffmpeg -i looped.wma -c copy -bsf:a 'setts=ts=N*375.5' $OUT"));
}

// Each kind of stream needs codec data of a least length, and finds its words at fixed places in them.
TEST(WmaPipeline, DescribesTheStreamByItsCodecData) {
  using namespace std::literals;
  constexpr std::string_view pro_data = "\0\0\x3F\0\0\0\0\0\0\0\x44\x33\x22\x11\xE0\0\x55\0"sv;
  const struct {
    uint32_t tag;
    std::string_view codec_data;
    int result;
    std::array<uint32_t, 8> words;  // samples per block, options, mask, advanced options 1 and 2, output
  } cases[] = {
      {0x160, "\0\x02\x05\0"sv, VEMO_OK, {0x200, 5, 0, 0, 0, 0, 0, 0}},
      {0x160, "\0\x02\x05"sv, VEMO_UNSUPPORTED, {}},
      {0x161, "\0\x08\0\0\x0F\0"sv, VEMO_OK, {0x800, 0x0F, 0, 0, 0, 0, 0, 0}},
      {0x161, "\0\x08\0\0\x0F"sv, VEMO_UNSUPPORTED, {}},
      {0x162, pro_data, VEMO_OK, {0, 0xE0, 0x3F, 0x55, 0x11223344, 2, 2, 1}},
      {0x163, pro_data.substr(0, 17), VEMO_UNSUPPORTED, {}},
  };
  for (const auto& [tag, codec_data, result, words] : cases) {
    SCOPED_TRACE(tag);
    const MemoryFile file(AsfFile{audio_stream(1, wave_format(tag, codec_data))}.bytes());
    zwmfd_file_info info = {};
    const Scoped<zwmfd_ctx, zwmfd_delete> demuxer(zwmfd_create(file.table(), nullptr, &info, nullptr));
    ASSERT_NE(demuxer, nullptr);
    const zwmfds_aud_info stream = {.format = tag, .sample_rate = 44100, .channels = 2};
    zwmad_initdsc descriptor = {};
    ASSERT_EQ(engine::convert_initdsc(demuxer.get(), 0, stream, descriptor), result);
    if (result != VEMO_OK) continue;
    const auto& d = descriptor;
    EXPECT_EQ(std::to_array({d.samples_per_block, d.enc_opts, d.channel_mask, d.adv_opts, d.adv_opts2,
                             d.out_channels, d.out_bytes, d.full_rate}),
              words);
    EXPECT_EQ(std::tuple(d.format_tag, d.channels, d.sample_rate), std::tuple(tag, 2U, 44100U));
  }
}

TEST(WmaPipeline, RefusesWhatItCannotAnalyse) {
  const std::pair<const char*, int> cases[] = {
      {"-f lavfi -i sine=r=8000 -c:a wmav2 -b:a 24k", VEMO_OK},
      {"-f lavfi -i sine=r=7999 -c:a wmav2 -b:a 24k", VEMO_UNSUPPORTED},
      {"-f lavfi -i sine -c:a mp2", VEMO_UNSUPPORTED},
      {"-f lavfi -i testsrc=s=32x32 -c:v wmv2", VEMO_CANNOT_OPEN}};
  for (const auto& [options, error] : cases) {
    EXPECT_EQ(analyse_song(made("short.asf", std::string("ffmpeg ") + options + " -t 1 $OUT")).error, error)
        << options;
  }
}

}  // namespace
}  // namespace vemo::test
