// The syntax that the test vectors leave out, the SBR modes, and damaged payloads.
#include <gtest/gtest.h>

#include "aac/ps/codebooks.h"
#include "streams.h"

namespace vemo::test {
namespace {

using aac::sbr::Header;

zaacd_cfg config_of(uint32_t sbr_mode, uint32_t channel_mode = ZAACD_KEEP_CHANNELS) {
  zaacd_cfg config = plain_config(SbrWriter::core_rate);
  config.sbr_mode = sbr_mode;
  config.channel_mode = channel_mode;
  return config;
}

// Frame by frame, in stereo or 5.1, after the first `skipped`.
void expect_like_ffmpeg(const Blocks& blocks, int channel_configuration, size_t skipped = 0) {
  const bool is_surround = channel_configuration == 6;
  // A mono stream is asked for in stereo, so that one and two channels share a frame size;
  // surround keeps its six.
  const Samples decoded =
      AacDecoder(config_of(ZAACD_SBR_AND_PS, is_surround ? ZAACD_KEEP_CHANNELS : ZAACD_STEREO))
          .decode_all(blocks);
  const Samples reference =
      ffmpeg_pcm(saved("he.aac", as_adts(blocks, SbrWriter::core_rate, channel_configuration)));
  const size_t frame = (is_surround ? 6 : 2) * size_t{2048};
  // The sizes must agree before the loop, because subspan does not check its range.
  ASSERT_EQ(decoded.size(), blocks.size() * frame);
  ASSERT_EQ(decoded.size(), reference.size());
  // Frames are compared one at a time, so a single bad frame is named and is not averaged away
  // over the stream.
  for (size_t i = skipped; i < blocks.size(); ++i) {
    const auto part = [&](SampleSpan all) { return all.subspan(i * frame, frame); };
    EXPECT_LE(difference(part(decoded), part(reference)).rms, 3) << "frame " << i;
  }
}

// Each starts where the one before ends.
constexpr GridSpec grids[] = {
    {"00 00", 1},
    {"00 10", 4},
    {"01 10 10 01 00 10", 3},      // a transient in the last envelope
    {"10 10 11 00 01 01 011", 4},  // one in the third
    {"01 11 01 11 01", 2},         // one at the very end
    {"11 11 01 10 10 00 00 01 00 000", 5},
    {"11 01 01 00 00 0", 1},
    {"10 01 10 01 01 01", 3},
    {"11 00 00 10 10 01 00 01 00 100", 5},
    {"10 00 10 10 00 00", 3},
};

TEST(HeAac, HeadersAndGridsMatchFfmpeg) {
  const Header headers[] = {
      plain_header,
      {.has_3db_steps = true,
       .bands = {10, 9, 2, 2, 0, 3},
       .limiter_bands = 0,
       .limiter_gains = 0,
       .interpolates = false},
      {.bands = {12, 14, 1, 0, 0, 0}, .limiter_bands = 3, .limiter_gains = 3, .smooths = true},
      {.has_3db_steps = true,
       .bands = {7, 15, 0, 3, 1, 1},
       .limiter_bands = 1,
       .limiter_gains = 1,
       .smooths = true},
      {.bands = {8, 7, 0, 0, 1, 2}, .interpolates = false},
  };
  for (const int channels : {1, 2}) {
    SbrWriter writer(channels);
    // Two blocks without a header come first, so the stream starts with frames that can only be
    // upsampled.
    Blocks blocks = {writer.block({}), writer.block({})};
    for (const Header& header : headers) {
      blocks.push_back(writer.block({.header = header}));
      for (const GridSpec& grid : grids) {
        // The block count picks the variant: a CRC at every third block, coupling at odd counts
        // and only for pairs. A header adds 11 blocks, an odd number, so a grid coupled under one
        // header is uncoupled under the next: the first grid falls on counts 3, 14 and 25.
        blocks.push_back(writer.block({.grid = grid,
                                       .has_crc = blocks.size() % 3 == 0,
                                       .is_coupled = channels == 2 && blocks.size() % 2}));
      }
    }
    expect_like_ffmpeg(blocks, channels);
  }
}

TEST(HeAac, LimiterBandsFollowTheirHeader) {
  for (const int channels : {1, 2}) {
    SbrWriter writer(channels);
    Blocks blocks;
    for (const uint8_t limiter_bands : {2, 0, 3, 1}) {
      Header header = plain_header;
      header.limiter_bands = limiter_bands;
      header.limiter_gains = 0;
      // The header is repeated in every block but changes only after ten, so each limiter setting
      // meets all the grids.
      for (const GridSpec& grid : grids) blocks.push_back(writer.block({.header = header, .grid = grid}));
    }
    expect_like_ffmpeg(blocks, channels);
  }
}

TEST(HeAac, EachElementOfSurroundHasItsOwnHeader) {
  // One writer for each element, since each element carries its own header and its own history.
  SbrWriter centre;
  SbrWriter front(2);
  SbrWriter back(2);
  Blocks blocks;
  for (int i = 0; i < 4; ++i) {
    BlockBuilder block;
    centre.add(block, {.header = plain_header});
    front.add(block, {.header = Header{.bands = {12, 14}}, .is_coupled = true});
    // The back pair has no header in the first two blocks while the centre and front already do. A
    // decoder that shared one header between elements would give the back a high band too early.
    back.add(block, {.header = i < 2 ? std::nullopt : std::optional(plain_header)}, 1);
    blocks.push_back(block.lfe(centre.noise()).end());
  }
  expect_like_ffmpeg(blocks, 6);
}

// ps_data() with IID and ICC in 20 bands, which differ from envelope to envelope.
PutBits ps_data(std::string_view grid, int envelopes) {
  // The closure copies the view and not the characters, so grid must outlive it; the callers here
  // pass string literals. The envelope count must agree with the one that grid spells out.
  return [=](BitBuilder& bits) {
    // The last bit tells whether extension entries follow: 0 here, 1 in ps_data_with.
    put_binary(bits, "10  1 1001 1001 0");
    put_binary(bits, grid);
    // The envelopes of IID are written in full before those of ICC, so the loop over the codebooks
    // is the outer one.
    for (const auto* code : {&aac::ps::f_iid_default, &aac::ps::f_icc}) {
      for (int i = 0; i < envelopes; ++i) {
        bits.flag(false);
        // Steps of opposite sign cancel from band to band: envelope 1 has the steps 2, -2, 2, so
        // its values run 2, 0, 2, 0 and stay in range however many bands there are.
        for (int band = 0; band < 20; ++band) put_delta(bits, *code, band % 2 ? -1 - i : 1 + i);
      }
    }
  };
}

TEST(HeAac, StereoEnvelopesMatchFfmpeg) {
  SbrWriter writer;
  Blocks blocks;
  // A grid that starts with 0 has fixed borders, and its next two bits stand for 0, 1, 2 or 4
  // envelopes. One that starts with 1 gives the count less one, then a border of five bits for
  // each envelope: "1 01" is followed by two.
  for (const PutBits& extension : {ps_data("0 01", 1), ps_data("0 10", 2), ps_data("0 11", 4),
                                   ps_data("0 00", 0), ps_data("1 01 00000 11111", 2),
                                   ps_data("1 11 00011 01000 01001 10100", 4), ps_data("1 00 00111", 1)}) {
    blocks.push_back(writer.block({.header = plain_header, .extension = extension}));
  }
  // The first two frames are left out, as ffmpeg starts from other mixing matrices.
  expect_like_ffmpeg(blocks, 1, 2);
}

// ps_data() as above in one envelope, with the extension entries given; they are sized to leave no
// room for another.
PutBits ps_data_with(const BitBuilder& entries) {
  // Captures a copy of the entries, so the builder passed in may change or go away before the
  // block is written.
  return [=](BitBuilder& bits) {
    put_binary(bits, "10  1 1001 1001 1  0 01");
    for (const auto* code : {&aac::ps::f_iid_default, &aac::ps::f_icc}) {
      bits.flag(false);
      for (int band = 0; band < 20; ++band) put_delta(bits, *code, band % 2 ? -2 : 2);
    }
    // The size is in whole bytes, rounded up: 50 bits give (50 + 7) / 8 = 7. It has four bits to
    // fit in.
    bits.put(static_cast<int64_t>((entries.size() + 7) / 8), 4).append(entries);
  };
}

// The entry of id 0: phases in 11 bands, and the reserved bit.
BitBuilder& put_phases(BitBuilder& bits) {
  put_binary(bits, "00 1");
  for (const auto* code : {&aac::ps::f_ipd, &aac::ps::f_opd}) {
    bits.flag(false);
    for (int band = 0; band < 11; ++band) put_delta(bits, *code, band % 3 + 1);
  }
  return bits.flag(false);
}

TEST(HeAac, OtherStereoExtensionsAreSteppedOver) {
  const auto decode = [](const BitBuilder& entries) {
    EXPECT_LT(entries.size(), 15 * 8);  // the size needs no escape
    SbrWriter writer;
    const PutBits extension = ps_data_with(entries);
    // The second block repeats the stereo data without an SBR header, so it relies on the header
    // of the first.
    return AacDecoder(config_of(ZAACD_SBR_AND_PS))
        .decode_all({writer.block({.header = plain_header, .extension = extension}),
                     writer.block({.extension = extension})});
  };
  BitBuilder phases;
  const Samples expected = decode(put_phases(phases));
  BitBuilder none;
  // Shows that the phases can be heard at all; without that, the equalities below would prove
  // nothing.
  EXPECT_FALSE(decode(none.put(0, 3)) == expected);  // id 0 without phases
  for (const int id : {1, 2, 3}) {
    BitBuilder later;
    // Two bits of another id go in front of the same phases. The decoder has to pass over just the
    // id and still find the entry of id 0 behind it.
    EXPECT_TRUE(decode(put_phases(later.put(id, 2))) == expected) << id;
  }
}

TEST(HeAac, ModesDecideRateAndChannels) {
  struct Case {
    uint32_t sbr_mode;
    uint32_t channel_mode;
    // Index of the first of the three blocks that carries PS; 3 means that none does.
    int first_with_ps;
    uint32_t channels;
    uint32_t factor;
    bool differ;
  };
  // In the second case PS arrives only in block 1, and with the channels kept the output stays
  // mono as it began. When stereo is asked for there are two channels from the start, so late PS
  // can still make them differ.
  for (const Case& test : {Case{ZAACD_SBR_AND_PS, ZAACD_KEEP_CHANNELS, 0, 2, 2, true},
                           {ZAACD_SBR_AND_PS, ZAACD_KEEP_CHANNELS, 1, 1, 2, false},
                           {ZAACD_SBR_AND_PS, ZAACD_STEREO, 1, 2, 2, true},
                           {ZAACD_SBR_AND_PS, ZAACD_STEREO, 3, 2, 2, false},
                           {ZAACD_SBR_ONLY, ZAACD_KEEP_CHANNELS, 0, 1, 2, false},
                           {ZAACD_SBR_ONLY, ZAACD_STEREO, 0, 2, 2, false},
                           {ZAACD_NO_SBR, ZAACD_KEEP_CHANNELS, 0, 1, 1, false}}) {
    SCOPED_TRACE(testing::Message() << test.sbr_mode << test.channel_mode << test.first_with_ps);
    SbrWriter writer;
    AacDecoder decoder(config_of(test.sbr_mode, test.channel_mode));
    for (int i = 0; i < 3; ++i) {
      const PutBits extension = i >= test.first_with_ps ? ps_data("0 01", 1) : nullptr;
      ASSERT_EQ(decoder.decode(writer.block({.header = plain_header, .extension = extension})), ZAAC_OK);
    }
    // The status and samples are those of the third block, by which time the stereo data has had
    // its effect.
    EXPECT_EQ(decoder.status.channels, test.channels);
    EXPECT_EQ(decoder.status.sample_rate, test.factor * SbrWriter::core_rate);
    const Samples samples = decoder.samples();
    ASSERT_EQ(samples.size(), test.factor * test.channels * 1024);
    bool differ = false;
    // Compares the first and last channel at each instant. With a single channel these are the
    // same sample, so mono never differs.
    for (size_t i = 0; i < samples.size(); i += test.channels)
      differ |= samples[i] != samples[i + test.channels - 1];
    EXPECT_EQ(differ, test.differ);
  }
}

TEST(HeAac, InfoAndResetLeaveNoTrace) {
  SbrWriter writer;
  Blocks blocks;
  for (int i = 0; i < 3; ++i)
    blocks.push_back(writer.block({.header = plain_header, .extension = ps_data("0 10", 2)}));
  const Samples expected = AacDecoder(config_of(ZAACD_SBR_AND_PS)).decode_all(blocks);

  AacDecoder decoder(config_of(ZAACD_SBR_AND_PS));
  // The query goes to the decoder that is about to decode the same block, so any state it left
  // behind would change the output below.
  const zcmn_bs_buf input = input_of(blocks[0]);
  zaacd_stream_info info = {};
  ASSERT_EQ(zaacd_info(decoder.get(), &input, &info), ZAAC_OK);
  // The core is mono; the two channels come from PS, and the doubled rate from SBR.
  EXPECT_EQ(info.channels, 2U);
  EXPECT_EQ(info.sample_rate, 2 * SbrWriter::core_rate);
  EXPECT_TRUE(info.has_sbr && info.has_ps);
  EXPECT_TRUE(decoder.decode_all(blocks) == expected);
  // The decoder now holds the history of three frames. Only a full reset lets the same blocks give
  // the same samples again.
  zaacd_reset(decoder.get());
  EXPECT_TRUE(decoder.decode_all(blocks) == expected);
}

// The core that a new writer starts with, before any header.
Samples upsampled(int channels) {
  // Serves as the reference for a payload that cannot be used. Stereo mode gives mono and pair the
  // same number of channels.
  return AacDecoder(config_of(ZAACD_SBR_AND_PS, ZAACD_STEREO)).decode_all({SbrWriter(channels).block({})});
}

TEST(HeAac, ABadGridOnlyUpsamples) {
  for (const GridSpec& grid : {GridSpec{"01 00 11 11 11 11 000", 4},   // a negative border
                               {"10 00 10 11 11 00", 3},               // an empty envelope
                               {"11 00 00 10 10 11 10 11 10 000", 5},  // borders that cross
                               {"10 00 11 00 00 00 110", 4}}) {        // a pointer beyond them
    for (const int channels : {1, 2}) {
      // A new writer for each case, so that its core is the one that upsampled() decodes. The
      // header is good and only the grid is at fault.
      const ByteVector block = SbrWriter(channels).block({.header = plain_header, .grid = grid});
      AacDecoder decoder(config_of(ZAACD_SBR_AND_PS, ZAACD_STEREO));
      EXPECT_TRUE(decoder.decode_all({block}) == upsampled(channels)) << grid.fields;
      // A grid that fails must not stop the parser short: the whole block still counts as
      // consumed.
      EXPECT_EQ(decoder.status.bytes_consumed, block.size());
    }
  }
}

TEST(HeAac, ABadHeaderFailsInEveryModeAndIsForgotten) {
  const ByteVector bad = SbrWriter().block({.header = Header{.bands = {15, 15}}});  // 33 bands wide
  SbrWriter writer;
  const ByteVector good = writer.block({.header = plain_header});
  for (const uint32_t mode : {ZAACD_SBR_AND_PS, ZAACD_SBR_ONLY, ZAACD_NO_SBR}) {
    AacDecoder decoder(config_of(mode));
    // The twin sees the same first and last blocks but never a header, so it shows what the other
    // must sound like once it has forgotten.
    AacDecoder without_header(config_of(mode));
    ASSERT_EQ(decoder.decode(SbrWriter().block({})), ZAAC_OK);
    ASSERT_EQ(without_header.decode(SbrWriter().block({})), ZAAC_OK);
    const zcmn_bs_buf input = input_of(good);
    zaacd_stream_info info;
    // Looking at a good header through zaacd_info must not make the decoder adopt it.
    ASSERT_EQ(zaacd_info(decoder.get(), &input, &info), ZAAC_OK);
    EXPECT_EQ(decoder.decode(bad), ZAAC_MALFORMED);
    // Failing again shows that the first failure did not change how the same header is judged.
    EXPECT_EQ(decoder.decode(bad), ZAAC_MALFORMED);
    // The writer has already sent its header, so this block has SBR data alone. A decoder that
    // still held either header would make a high band from it and differ from its twin.
    const Blocks data_only = {writer.block({})};
    EXPECT_TRUE(decoder.decode_all(data_only) == without_header.decode_all(data_only));
  }
}

TEST(HeAac, UnusableExtendedDataKeepsTheStereoImage) {
  // The first block sets a stereo image and the second tries to change it. What is compared
  // includes both, so a difference can only come from the second.
  const auto decode = [](const PutBits& extension) {
    SbrWriter writer;
    return AacDecoder(config_of(ZAACD_SBR_AND_PS))
        .decode_all({writer.block({.header = plain_header, .extension = ps_data("0 01", 1)}),
                     writer.block({.extension = extension})});
  };
  // Valid data with no envelopes serves as the measure of an image that is merely held.
  const Samples held = decode(ps_data("0 00", 0));
  EXPECT_TRUE(decode(nullptr) == held);
  // Id 1 takes the place of the 2 that ps_data writes first. Well-formed stereo data follows after
  // eight bits and must not be picked up.
  EXPECT_TRUE(decode([](BitBuilder& bits) { bits.put(1, 2).put(0, 6), ps_data("0 10", 2)(bits); }) == held);
  // Two real envelopes do change the image, so the equalities above are not met by a decoder that
  // ignores the second block.
  EXPECT_FALSE(decode(ps_data("0 10", 2)) == held);
}

TEST(HeAac, AnOverloadedCoreClipsAndDoesNotWrap) {
  const ChannelSpec tone = {.scale_factor = 188, .lines = {0, 0, 15}};
  const Blocks blocks(3, BlockBuilder().sce(tone).fill(13, 2).end());
  const Samples samples = AacDecoder(config_of(ZAACD_SBR_ONLY)).decode_all(blocks);
  // Both limits must be reached, or the tone was not loud enough to test clipping.
  EXPECT_EQ(std::ranges::max(samples), INT16_MAX);
  EXPECT_EQ(std::ranges::min(samples), INT16_MIN);
  // The output is mono, so neighbours follow each other in time. A wrapped sample would leap by
  // nearly 65536, far over the 4000 allowed, while a low tone that clips moves in small steps.
  for (size_t i = 1; i < samples.size(); ++i) ASSERT_LT(std::abs(samples[i] - samples[i - 1]), 4000) << i;
}

}  // namespace
}  // namespace vemo::test
