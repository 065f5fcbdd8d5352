/*
 * Checks how decoded channels are rounded, ordered, mixed and laid out as PCM. Most tests build a
 * block in which the channels carry different tones, decode it, and compare the result with the
 * same tones decoded alone and put together by interleaved(). The reference thus comes from the
 * same decoder, which allows exact comparison of channel order and leaves tolerances only for
 * mixing and for scaling between formats. Rounding and the refusal of bad channel maps are tested
 * by calling the functions directly.
 */
#include <gtest/gtest.h>

#include "aac/decoder/output.h"
#include "aac/decoder/output_kernels.h"
#include "aac/decoder/rounding.h"
#include "support/aac_blocks.h"
#include "support/aac_streams.h"

namespace vemo::test {
namespace {

// Each number gives another tone.
ChannelSpec tone(int number) {
  ChannelSpec channel = {.lines = std::vector<int32_t>(16)};
  channel.lines[2 * number + 1] = 30 + number;
  return channel;
}

Samples alone(int number, uint32_t format) {
  zaacd_cfg config = plain_config();
  config.sample_format = format;
  return AacDecoder(config).decode_all({BlockBuilder().sce(tone(number)).end()});
}

// The length comes from the first channel, so the list may not be empty and the others must be at
// least as long.
Samples interleaved(const std::vector<Samples>& channels) {
  Samples all;
  for (size_t i = 0; i < channels[0].size(); ++i) {
    for (const Samples& channel : channels) all.push_back(channel[i]);
  }
  return all;
}

// Returns the decoder and not just its samples, so that the caller can still look at the planes,
// counts and status of this block.
AacDecoder decoded(const ByteVector& block, uint32_t layout, uint32_t channel_mode, uint32_t format) {
  AacDecoder decoder({layout, channel_mode, format, 0, ZAACD_NO_SBR, 44100, 0, 0});
  EXPECT_EQ(decoder.decode(block), ZAAC_OK);
  EXPECT_EQ(decoder.pcm.interleaved, layout != ZAACD_PLANAR);
  EXPECT_EQ(decoder.status.channels, static_cast<uint32_t>(decoder.pcm.channels));
  return decoder;
}

// Centre is tone 0, the front pair 1 and 2, the back pair 3 and 4 under tag 1, and the LFE 5. The
// expected orders below are written in these numbers.
ByteVector surround_block() {
  return BlockBuilder().sce(tone(0)).cpe(tone(1), tone(2)).cpe(tone(3), tone(4), 0, 1).lfe(tone(5)).end();
}

TEST(Output, RoundsAndSaturatesEachFormat) {
  // One 16-bit step is 512 here, and halves round up: 255 gives 0 and 256 gives 1, while -256
  // gives 0 and -257 gives -1. The last three of the named values lie out of range and clip.
  const int32_t samples[16] = {255, 256, -256, -257, 1 << 30, INT32_MAX, INT32_MIN};
  ByteVector pcm(32);
  aac::kernel::zaacd_output_to_pcm_16bit(16, samples, pcm.data());
  Samples rounded;
  // Seven samples of two bytes are named above; the other nine are zeros that only fill the
  // kernel's count of 16.
  append_pcm(rounded, Bytes(pcm).first(14));
  EXPECT_EQ(rounded, (Samples{0, 1, 0, -1, 32767, 32767, -32768}));

  const auto all = [](auto convert, Samples values) {
    std::ranges::transform(values, values.begin(), convert);
    return values;
  };
  // An 8-bit step is 131072, so 65536 is the half that rounds up to 1. Negative values behave
  // differently from the 16-bit kernel: -1 already gives -1, and in 24 bits -2 gives -2.
  EXPECT_EQ(all(aac::biased_pcm<8>, {65535, 65536, -1, INT32_MAX, INT32_MIN}),
            (Samples{0, 1, -1, 127, -128}));
  EXPECT_EQ(all(aac::biased_pcm<24>, {1, -1, -2, INT32_MAX, INT32_MIN}),
            (Samples{1, -1, -2, 8388607, -8388608}));
}

class EveryFormat : public testing::TestWithParam<uint32_t> {};
INSTANTIATE_TEST_SUITE_P(Output, EveryFormat,
                         testing::Values(ZAACD_PCM_DEFAULT, ZAACD_PCM_8, ZAACD_PCM_16, ZAACD_PCM_24));

TEST_P(EveryFormat, HasTheSignalAtItsOwnScale) {
  // The default format is expected to have the scale of 16 bits.
  const int bits = GetParam() == ZAACD_PCM_8 ? 8 : GetParam() == ZAACD_PCM_24 ? 24 : 16;
  const Samples reference = alone(0, ZAACD_PCM_24);
  const Samples samples = alone(0, GetParam());
  ASSERT_EQ(samples.size(), 1024U);
  // Two silent outputs would pass the comparison below, so the signal must first be shown to be
  // there.
  ASSERT_GT(power_db(samples), 10);
  // The reference is shifted by 16, 8 or 0 bits. The shift rounds down where the conversion rounds
  // to nearest, hence the tolerance of 1.
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], reference[i] >> (24 - bits), 1);
}

TEST_P(EveryFormat, KeepsTheChannels) {
  const auto channel = [&](int number) { return alone(number, GetParam()); };
  const auto kept = [&](const ByteVector& block, uint32_t layout) {
    return decoded(block, layout, ZAACD_KEEP_CHANNELS, GetParam());
  };
  const Samples silence(1024);
  EXPECT_TRUE(kept(BlockBuilder().cpe(tone(0), tone(1)).end(), ZAACD_INTERLEAVED).samples() ==
              interleaved({channel(0), channel(1)}));
  // Interleaved surround puts the front pair first, then centre, LFE and the back pair, whereas
  // the block has the centre first.
  EXPECT_TRUE(kept(surround_block(), ZAACD_INTERLEAVED).samples() ==
              interleaved({channel(1), channel(2), channel(0), channel(5), channel(3), channel(4)}));

  // Three channels have no interleaved layout of their own here: they come out as six, with
  // silence in the slots that the block does not fill.
  const AacDecoder widened = kept(BlockBuilder().sce(tone(0)).cpe(tone(1), tone(2)).end(), ZAACD_INTERLEAVED);
  EXPECT_EQ(widened.pcm.channels, 6);
  EXPECT_EQ(widened.pcm.samples[0], 6 * 1024U);
  EXPECT_TRUE(widened.samples() ==
              interleaved({channel(1), channel(2), channel(0), silence, silence, silence}));

  const AacDecoder planar = kept(surround_block(), ZAACD_PLANAR);
  // Planes keep the order of the block, but the back pair and the LFE move up by one: channels 3,
  // 4 and 5 are in planes 4, 5 and 6, and plane 3 stays empty.
  for (int slot = 0; slot < 6; ++slot)
    EXPECT_TRUE(planar.samples(slot < 3 ? slot : slot + 1) == channel(slot)) << slot;
  EXPECT_EQ(planar.pcm.samples[3], 0U);
}

TEST_P(EveryFormat, MakesStereoOfMonoAndMonoOfStereo) {
  const Samples first = alone(0, GetParam());
  const ByteVector mono = BlockBuilder().sce(tone(0)).end();
  EXPECT_TRUE(decoded(mono, ZAACD_INTERLEAVED, ZAACD_STEREO, GetParam()).samples() ==
              interleaved({first, first}));
  const AacDecoder planar = decoded(mono, ZAACD_PLANAR, ZAACD_STEREO, GetParam());
  EXPECT_TRUE(planar.samples(0) == first && planar.samples(1) == first);

  Samples mean = alone(1, GetParam());
  // The 1 rounds a half up before the division, so 3 and 4 give 4. The comparison below is exact,
  // so this rounding is part of what is tested.
  for (size_t i = 0; i < mean.size(); ++i) mean[i] = (first[i] + mean[i] + 1) / 2;
  // Falling tags change nothing.
  const ByteVector two_singles = BlockBuilder().sce(tone(0), 1).sce(tone(1), 0).end();
  for (const uint32_t layout : {ZAACD_PLANAR, ZAACD_INTERLEAVED}) {
    EXPECT_TRUE(decoded(two_singles, layout, ZAACD_MONO, GetParam()).samples() == mean);
  }
}

TEST(Output, MixesSurroundDownWithoutTheLfe) {
  // Front plus 0.708, about the square root of a half, times centre and surround. Tone 5 is left
  // out, so an LFE that leaked into the mix would show as a difference.
  const auto mix = [](int front, int surround) {
    Samples sum = alone(front, ZAACD_PCM_16);
    const Samples centre = alone(0, ZAACD_PCM_16);
    const Samples behind = alone(surround, ZAACD_PCM_16);
    for (size_t i = 0; i < sum.size(); ++i) sum[i] += static_cast<int32_t>(0.708 * (centre[i] + behind[i]));
    return sum;
  };
  // With falling tags the later pair is the front one.
  const ByteVector falling_tags =
      BlockBuilder().sce(tone(0)).cpe(tone(1), tone(2), 0, 1).cpe(tone(3), tone(4)).end();
  const std::pair<ByteVector, Samples> cases[] = {{surround_block(), interleaved({mix(1, 3), mix(2, 4)})},
                                                  {falling_tags, interleaved({mix(3, 1), mix(4, 2)})}};
  for (const auto& [block, expected] : cases) {
    const Samples stereo = decoded(block, ZAACD_INTERLEAVED, ZAACD_STEREO, ZAACD_PCM_16).samples();
    ASSERT_EQ(stereo.size(), expected.size());
    // The reference adds channels that were already rounded to 16 bits, while the decoder may
    // round at other points, so a few steps of difference are allowed.
    EXPECT_LE(difference(stereo, expected).peak, 3);
  }
  EXPECT_EQ(decoded(surround_block(), ZAACD_PLANAR, ZAACD_MONO, ZAACD_PCM_16).pcm.channels, 1);
}

TEST(Output, RefusesUnknownModesAndLeavesTheStatus) {
  const std::tuple<uint32_t zaacd_cfg::*, uint32_t, int> cases[] = {
      {&zaacd_cfg::sample_format, 4, ZAAC_UNSUPPORTED},
      {&zaacd_cfg::channel_mode, 3, ZAAC_UNSUPPORTED},
      {&zaacd_cfg::sbr_mode, 2, ZAAC_BAD_STATE}};
  // The configuration is accepted at construction and refused by decode. An unknown SBR mode gives
  // another code than the other two words.
  for (const auto& [word, value, result] : cases) {
    zaacd_cfg config = plain_config();
    config.*word = value;
    AacDecoder decoder(config);
    EXPECT_EQ(decoder.decode(BlockBuilder().sce().end()), result);
    EXPECT_EQ(decoder.status.has_pcm, 0U);
  }
}

// A channel map that names a slot beyond the six is refused before any slot is read.
TEST(Output, RefusesAChannelMapOfSlotsThatDoNotExist) {
  const AlignedOwned<aac::RawBlock> block = make_aligned<aac::RawBlock>();
  const AlignedOwned<aac::PcmPlanes> planes = make_aligned<aac::PcmPlanes>();
  ASSERT_TRUE(block && planes);
  for (const uint32_t layout : {ZAACD_PLANAR, ZAACD_INTERLEAVED}) {
    for (const uint32_t channel_mode : {ZAACD_KEEP_CHANNELS, ZAACD_STEREO}) {
      const zaacd_cfg config = {layout, channel_mode, ZAACD_PCM_16, 0, ZAACD_NO_SBR, 44100, 0, 0};
      zcmn_pcm_buf pcm{};
      // The bad slot is the last one in use in both maps: 6, the first number out of range, as the
      // second of two channels, and then 9 as the sixth of six.
      EXPECT_EQ(aac::zaacd_recon(config, {1024, 44100, 2, {0, 6, 2, 3, 4, 5}}, *block, *planes, pcm),
                ZAAC_BAD_STATE);
      EXPECT_EQ(aac::zaacd_recon(config, {1024, 44100, 6, {0, 1, 2, 3, 4, 9}}, *block, *planes, pcm),
                ZAAC_BAD_STATE);
    }
  }
}

}  // namespace
}  // namespace vemo::test
