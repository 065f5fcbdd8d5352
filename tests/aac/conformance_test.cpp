// Whole streams against ffmpeg's decoding of them.
#include <gtest/gtest.h>

#include "support/aac_streams.h"

namespace vemo::test {
namespace {

Samples decode_file(const std::string& path) {
  const AdtsStream stream = read_adts(path);
  EXPECT_FALSE(stream.blocks.empty());
  return AacDecoder(plain_config(stream.sample_rate)).decode_all(stream.blocks);
}

void expect_like_ffmpeg(const std::string& path, double rms_limit,
                        const std::string& reference_options = "") {
  SCOPED_TRACE(path);
  const Samples decoded = decode_file(path);
  const Samples reference = ffmpeg_pcm(path, 16, reference_options);
  ASSERT_EQ(decoded.size(), reference.size());
  const Difference error = difference(decoded, reference);
  EXPECT_LE(error.rms, rms_limit);
  EXPECT_LE(error.peak, 32);
}

TEST(Conformance, EverySampleRate) {
  for (const int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}) {
    expect_like_ffmpeg(encoded_aac("-t 1.5 -aac_is 0 -b:a 160k -ar " + std::to_string(rate)), 1.5);
  }
}

TEST(Conformance, IntensityStereoProgramConfigAndSurround) {
  expect_like_ffmpeg(encoded_aac("-b:a 48k"), 1.5);
  expect_like_ffmpeg(encoded_aac("-aac_is 0 -b:a 160k -aac_pce 1"), 1.5);
  expect_like_ffmpeg(
      encoded_aac("-aac_is 0 -af 'pan=5.1|c0=c0|c1=c1|c2=0.5*c0|c3=0.2*c1|c4=0.3*c0|c5=0.4*c1' -b:a 768k"),
      1.5);
}

TEST(Conformance, PulsesAndShortWindows) {
  REQUIRE_VECTORS();
  expect_like_ffmpeg(vector_path("aac/lc-pulse.aac"), 1.5);
  expect_like_ffmpeg(vector_path("aac/lc-two-sce.aac"), 1.5);
}

TEST(Conformance, LongTermPrediction) {
  REQUIRE_VECTORS();
  expect_like_ffmpeg(vector_path("aac/ltp-stereo.aac"), 2);
}

TEST(Conformance, Coupling) {
  REQUIRE_VECTORS();
  expect_like_ffmpeg(vector_path("aac/lc-51-dependent-coupling.aac"), 2);
  // Both pairs are front elements, of which ffmpeg puts the second first.
  expect_like_ffmpeg(vector_path("aac/lc-51-independent-coupling.aac"), 2,
                     "-af 'channelmap=4|5|2|3|0|1:5.1'");
}

TEST(Conformance, SubstitutedNoiseHasTheRightPower) {
  REQUIRE_VECTORS();
  for (const auto& [name, channels] :
       {std::pair{"aac/lc-pns-65s.aac", 1}, {"aac/adif-stereo-as-adts.aac", 2}}) {
    const Samples decoded = decode_file(vector_path(name));
    const Samples reference = ffmpeg_pcm(vector_path(name));
    ASSERT_EQ(decoded.size(), reference.size()) << name;
    EXPECT_LE(worst_power_difference_db(decoded, reference, channels * 52920), 0.3) << name;
  }
}

TEST(Conformance, WithoutSbrAStreamDecodesAsItsCore) {
  REQUIRE_VECTORS();
  for (const std::string name : {"aac/sbr-stereo", "aac/ps-tones"}) {
    EXPECT_TRUE(decode_file(vector_path(name + ".aac")) == decode_file(vector_path(name + "-core.aac")))
        << name;
  }
}

TEST(Conformance, EveryBlockOfEveryStreamDecodesAndIsUsedUp) {
  REQUIRE_VECTORS();
  for (const std::string& path : vector_paths("aac", ".aac")) {
    if (path.ends_with("/adif-stereo.aac")) continue;
    const AdtsStream stream = read_adts(path);
    ASSERT_FALSE(stream.blocks.empty()) << path;
    AacDecoder decoder(plain_config(stream.sample_rate));
    for (const ByteVector& block : stream.blocks) {
      ASSERT_EQ(decoder.decode(block), ZAAC_OK) << path << ", block " << decoder.status.frame_count;
      ASSERT_EQ(decoder.status.bytes_consumed, block.size())
          << path << ", block " << decoder.status.frame_count;
    }
  }
}

}  // namespace
}  // namespace vemo::test
