/*
 * Runs AAC songs through the whole engine and compares highlight, duration, state or error with
 * what is known of each. The songs are converted by ffmpeg, rebuilt in memory from the blocks of
 * an ADTS file, or taken from the test vectors. The last test leaves the engine's analysis aside
 * and drives a reader and a decoder directly.
 */
#include "engine_support.h"
#include "support/aac_streams.h"
#include "support/byte_builder.h"
#include "support/memory_file.h"
#include "support/resources.h"
#include "vemo/aacfile.h"

namespace vemo::test {
namespace {

constexpr char to_adts[] = "ffmpeg -i $IN -aac_coder fast -b:a 96k $OUT";

TEST(AacPipeline, FindsTheHighlightOfTheDesignedSong) { expect_designed_highlight("designed.aac", to_adts); }

TEST(AacPipeline, AReaderWhoseThreadCannotStartOpensWithoutOne) {
  // Armed before the song is opened, not through once_open, so that it strikes a thread started by
  // the open.
  fail_thread_start_after(1);
  expect_designed_highlight("designed.aac", to_adts);
}

TEST(AacPipeline, AnalysesHeAacAtItsCoreRate) {
  REQUIRE_VECTORS();
  const Analysis analysis = analyse_song(vector_path("aac/sbr-mono-77s.aac"));
  EXPECT_EQ(analysis.state, VEMO_STATE_FINISHED);
  EXPECT_FALSE(analysis.worker_failed()) << analysis.log;
  constexpr int64_t core_duration_ms = 606 * 1024 / 8;  // 606 blocks of 1,024 samples at 8 kHz
  EXPECT_NEAR(analysis.duration_ms, core_duration_ms, 1000);
}

TEST(AacPipeline, AnAdifFileHasTheHighlightOfItsBlocks) {
  const std::string adts =
      converted(small_song(), "small.aac", "ffmpeg -i $IN -aac_coder fast -b:a 24k $OUT");
  const AdtsStream stream = read_adts(adts);
  ByteBuilder blocks;
  // ADIF has one header for the whole file, so the blocks follow one another without headers or
  // lengths of their own.
  for (const ByteVector& block : stream.blocks) blocks.append(block);
  // Bits over seconds, at 1,024 samples a block: 100 blocks of 192 bytes at 16 kHz last 6.4 s and
  // give 24,000. The product needs 64 bits, as a song of 62 s at that rate takes it past 2^31.
  const int64_t bit_rate =
      8 * int64_t{stream.sample_rate} * std::ssize(blocks) / (1024 * std::ssize(stream.blocks));
  const MemoryFile adif(ByteBuilder().append(adif_header(stream.sample_rate, bit_rate)).append(blocks));

  const Analysis analysis = analyse_song(adif.table());
  ASSERT_EQ(analysis.state, VEMO_STATE_FINISHED);
  EXPECT_FALSE(analysis.worker_failed()) << analysis.log;
  EXPECT_NEAR(analysis.highlight_ms, analyse_song(adts).highlight_ms, 1200);
}

TEST(AacPipeline, RefusesRatesAbove48000) {
  EXPECT_EQ(analyse_song(encoded_aac("-t 1.5 -aac_is 0 -b:a 160k -ar 48000")).error, VEMO_OK);
  EXPECT_EQ(analyse_song(encoded_aac("-t 1.5 -aac_is 0 -b:a 160k -ar 64000")).error, VEMO_UNSUPPORTED);
}

// An ADTS file as another profile field labels it.
ByteVector relabelled(const std::string& path, int profile) {
  ByteVector file = read_file(path);
  for (size_t at = 0; at + 7 <= file.size();) {
    // The profile is the top two bits of this byte; the mask keeps the six below, which belong to
    // other fields.
    file[at + 2] = static_cast<uint8_t>((file[at + 2] & 0x3F) | profile << 6);
    // The frame length has 13 bits spread over three bytes: low bits 1, then 0x20 and 0x60, give
    // 2048 + 256 + 3 = 2307.
    const size_t length = (file[at + 3] & 3U) << 11 | file[at + 4] << 3 | file[at + 5] >> 5;
    // The length counts the 7 bytes of the header too. A length of 0 would keep the loop in place
    // for ever.
    if (length < 7) break;
    at += length;
  }
  return file;
}

// What AAC Main's predictor adds is lost, so such streams are refused before any block; Vemo cannot tell
// SSR's gain control from its label, and refuses only the blocks that carry it.
TEST(AacPipeline, RefusesWhenItOpensAStreamThatNeedsAToolTheDecoderLacks) {
  const std::string main_profile = "ffmpeg -i $IN -c:a aac -profile:a aac_main -aac_pred 1 -b:a 96k $OUT";
  // ADTS and MP4 state the profile in different places, so both ways of refusing are tried.
  for (const char* name : {"main.aac", "main.m4a"}) {
    const Analysis analysis = analyse_song(converted(small_song(), name, main_profile));
    EXPECT_EQ(analysis.error, VEMO_UNSUPPORTED) << name;
    EXPECT_NE(analysis.log.find("needs a tool"), std::string::npos) << analysis.log;
  }

  const std::string lc = converted(small_song(), "small.aac", "ffmpeg -i $IN -aac_coder fast -b:a 24k $OUT");
  const MemoryFile ssr(relabelled(lc, 2));
  const Analysis analysis = analyse_song(ssr.table());
  ASSERT_EQ(analysis.state, VEMO_STATE_FINISHED);
  EXPECT_FALSE(analysis.worker_failed()) << analysis.log;
  // Equal, not just near: the two files differ in their labels alone.
  EXPECT_EQ(analysis.highlight_ms, analyse_song(lc).highlight_ms);
}

// The last sets dependsOnCoreCoder, which means nothing outside the scalable types, and ends before the
// delay.
TEST(AacPipeline, RefusesMainAndEnhancedLowDelayFromOtherEncodersButNotLc) {
  REQUIRE_VECTORS();
  const struct {
    const char* name;
    int32_t error;
    int state;  // none when refused
  } cases[] = {{"wild/aac-main-profile.mp4", VEMO_UNSUPPORTED, 0},
               {"wild/aac-eld.mp4", VEMO_UNSUPPORTED, 0},
               {"wild/aac-lc-depends-on-core-coder.m4a", VEMO_OK, VEMO_STATE_FINISHED}};
  for (const auto& [name, error, state] : cases) {
    const Analysis analysis = analyse_song(vector_path(name));
    EXPECT_EQ(analysis.error, error) << name;
    // A refused file does not get past the open, so its state keeps the initial 0.
    EXPECT_EQ(analysis.state, state) << name << analysis.log;
  }
}

TEST(AacPipeline, GetHzTellsTheRateWithSbrAndConsumesABlock) {
  REQUIRE_VECTORS();
  for (const auto& [name, rate] : {std::pair{"aac/ps-tones.aac", 44100}, {"aac/ps-tones-core.aac", 22050}}) {
    const DiskFile file(vector_path(name));
    const int64_t hint = ZAACFD_SCAN_ALL;
    zaacfd_info info;
    const Scoped<zaacfd_ctx, zaacfd_delete> reader(zaacfd_create(file.table(), &hint, &info, nullptr));
    // Needs the rate that zaacfd_create() writes to info, so the reader has to come first.
    AacDecoder decoder(plain_config(info.sample_rate));
    // Each call takes one block: 46 calls use up the file, and the next returns -1.
    for (int block = 0; block < 46; ++block)
      ASSERT_EQ(vemo_aac_get_hz(reader.get(), decoder.get()), rate) << name;
    EXPECT_EQ(vemo_aac_get_hz(reader.get(), decoder.get()), -1);
  }
}

}  // namespace
}  // namespace vemo::test
