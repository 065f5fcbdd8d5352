// HE-AAC streams against ffmpeg's decoding of them.
#include <gtest/gtest.h>

#include "support/aac_streams.h"

namespace vemo::test {
namespace {

// Interleaved values in one frame: 2 channels of 2048 samples, as SBR doubles the 1024 of the
// core.
constexpr size_t stereo_frame = size_t{2} * 2048;

struct Vector {
  const char* name;
  bool has_ps;
};

class HeAacVector : public testing::TestWithParam<Vector> {};

// Asks zaacd_info about block after block without decoding any. If none has PS the result is the
// number of blocks, which the caller uses as the sign for that.
size_t first_block_with_ps(const AdtsStream& stream) {
  AacDecoder decoder(plain_config(stream.sample_rate));
  const auto found = std::ranges::find_if(stream.blocks, [&](const ByteVector& block) {
    const zcmn_bs_buf input = input_of(block);
    zaacd_stream_info info = {};
    return zaacd_info(decoder.get(), &input, &info) == ZAAC_OK && info.has_ps;
  });
  return found - stream.blocks.begin();
}

TEST_P(HeAacVector, MatchesFfmpeg) {
  REQUIRE_VECTORS();
  const auto [name, has_ps] = GetParam();
  const std::string path = vector_path(std::string("aac/") + name + ".aac");
  const AdtsStream stream = read_adts(path);
  zaacd_cfg config = plain_config(stream.sample_rate);
  config.sbr_mode = ZAACD_SBR_AND_PS;
  // Mono streams must come out as two channels too, or stereo_frame would not be their frame size.
  config.channel_mode = ZAACD_STEREO;
  Samples decoded = AacDecoder(config).decode_all(stream.blocks);
  Samples reference = ffmpeg_pcm(path);
  ASSERT_EQ(decoded.size(), reference.size());

  const size_t first = first_block_with_ps(stream);
  // Holds the table's has_ps against the stream itself, so a wrong entry cannot pick the wrong
  // tolerance.
  ASSERT_EQ(first < stream.blocks.size(), has_ps);
  if (has_ps) {
    // ffmpeg starts from other mixing matrices.
    for (Samples* samples : {&decoded, &reference}) {
      // Two frames are cut from the first one with PS on, at the same place in both signals, so
      // what follows stays aligned.
      const auto start = samples->begin() + first * stereo_frame;
      samples->erase(start, start + 2 * stereo_frame);
    }
  }
  EXPECT_LE(difference(decoded, reference).rms, has_ps ? 5 : 3);
}

constexpr Vector vectors[] = {{"sbr-stereo", false},   {"sbr-core-48000", false}, {"sbr-mono", false},
                              {"sbr-mono-drc", false}, {"sbr-mono-77s", false},   {"made-sbr-linear", false},
                              {"ps-phase", true},      {"ps-20-34-switch", true}, {"ps-tones", true},
                              {"ps-tones-late", true}, {"made-ps-modes", true},   {"made-ps-phase", true}};

INSTANTIATE_TEST_SUITE_P(Conformance, HeAacVector, testing::ValuesIn(vectors), [](const auto& test) {
  // GoogleTest does not take hyphens in the names of parameterised tests.
  std::string name = test.param.name;
  std::ranges::replace(name, '-', '_');
  return name;
});

}  // namespace
}  // namespace vemo::test
