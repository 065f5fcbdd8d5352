// Real Pro streams against ffmpeg's decoder.
#include "wma/pro/writer.h"

namespace vemo::test {
namespace {

// Only the listed number of frames is compared with ffmpeg, so the tail that a cut file may add
// beyond it does not count. A file that is not cut must also have exactly that many.
TEST(ProFiles, AgreeWithFfmpeg) {
  REQUIRE_VECTORS();
  const struct {
    const char* name;
    size_t frames;
    bool is_cut;
  } files[] = {
      {"48k-stereo-24bit-cut", 90112, true},        {"48k-5.1-24bit-cut", 208896, true},
      {"44k-stereo-24bit-silence", 162496, false},  {"44k-stereo-16bit-plus1-48k", 44975, false},
      {"44k-stereo-16bit-plus1-5s", 220500, false},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = vector_path("wmapro/pro-" + std::string(file.name) + ".wma");
    const WmaStream stream = read_wma(path);
    const DecodedWma decoded = decode_wma(stream);
    EXPECT_EQ(decoded.result, ZWMAD_OK);
    EXPECT_EQ(decoded.log, "");
    ASSERT_GE(decoded.frames(), file.frames);
    EXPECT_TRUE(file.is_cut || decoded.frames() == file.frames) << decoded.frames();

    const Samples reference = ffmpeg_pcm(path, decoded.bits);
    // The reference may end up to 512 frames before the listed count.
    ASSERT_GE(reference.size() / decoded.channels + 512, file.frames);
    const Difference error =
        difference(SampleSpan(decoded.samples).first(file.frames * decoded.channels), reference);
    // One 16-bit step in units of the decoded depth: 1 at 16 bits, 256 at 24. At 24 bits the
    // limits are thus 512 for the peak and 5.12 for the RMS.
    const int step = 1 << (decoded.bits - 16);
    EXPECT_LE(error.peak, 2 * step);
    // We truncate where ffmpeg rounds, so at 16 bits half of the samples differ by one.
    EXPECT_LE(error.rms, decoded.bits == 16 ? 0.72 : 0.02 * step);
    expect_same_in_pieces(stream);
  }
}

}  // namespace
}  // namespace vemo::test
