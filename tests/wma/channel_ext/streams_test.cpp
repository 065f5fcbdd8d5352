// Written streams through the tile ring, against the same streams decoded as their core.
#include "wma/channel_ext/streams.h"

#include <cmath>
#include <random>

#include "wma/decoder.h"

namespace vemo::test {
namespace {

using wma::channel_ext::TilingMode;
using Tiles = std::vector<std::optional<PairBlock>>;

constexpr int frame_size = 2048;

// One coded channel, and two that come out.
zwmad_initdsc pair_descriptor(uint32_t tile_code = 0, uint32_t bits = 16) {
  zwmad_initdsc descriptor = pro_descriptor(1, bits, channel_ext_options(tile_code));
  descriptor.adv_opts2 = 1;
  return descriptor;
}

struct Outputs {
  DecodedWma core;
  DecodedWma ring;

  // The largest difference of a channel from the core's.
  int error(int channel, size_t first = 0) const {
    int largest = 0;
    for (size_t i = 0; i < ring.frames(); ++i) {
      // Only the core is shifted by `first`, for a ring that starts later. The remainder lets both
      // output channels be compared with a core of one channel.
      const int32_t expected = core.samples.at((first + i) * core.channels + channel % core.channels);
      largest = std::max(largest, std::abs(ring.samples[2 * i + channel] - expected));
    }
    return largest;
  }

  // Over `count` samples. Signal 2 is the core's first channel.
  double product(int a, int b, size_t first, size_t count) const {
    const auto at = [&](int signal, size_t i) -> double {
      return signal == 2 ? core.samples.at(i * core.channels) : ring.samples.at(2 * i + signal);
    };
    double sum = 0;
    for (size_t i = first; i < first + count; ++i) sum += at(a, i) * at(b, i);
    return sum;
  }
  // How much of the core a channel has. The first frame has no parameters.
  double gain(int channel, size_t first = 2 * frame_size, size_t count = 2 * frame_size) const {
    // This is the factor that brings the core closest to the channel in the sense of least
    // squares. Whatever is unlike the core, such as reverberation, mostly drops out of it.
    return product(channel, 2, first, count) / product(2, 2, first, count);
  }
};

Outputs decode_both(const zwmad_initdsc& descriptor, const std::vector<ProFrame>& frames,
                    const wma::pro::TableSet& tables = stand_in_tables()) {
  const WmaStream stream = pro_stream(descriptor, frames);
  Outputs outputs = {decode_wma(stream), decode_pro(stream, tables)};
  // These checks demand a decode without any message, so streams that are meant to fail must go
  // through decode_pro directly.
  EXPECT_EQ(outputs.ring.result, ZWMAD_OK);
  EXPECT_EQ(outputs.ring.log, "");
  EXPECT_EQ(outputs.ring.channels, 2);
  return outputs;
}

// The same tiles in every frame.
std::vector<ProFrame> steady_frames(PairWriter writer, const Tiles& tiles, int count = 6,
                                    bool is_cut = true) {
  std::vector<ProFrame> frames = noise_frames(count, 1, is_cut);
  // The writer came in by value, so its memory of the previous block starts with this stream. The
  // first two frames both carry the header.
  for (int f = 0; f < count; ++f) writer.put(frames[f], f < 2, tiles);
  return frames;
}

TEST(WmaTileRing, ReturnsTheCoreWhenNothingIsCoded) {
  struct Case {
    const char* name;
    zwmad_initdsc descriptor;
    int frames;
    std::optional<int> skip_start;
    int skip_end;
    int tolerance = 1;
  };
  zwmad_initdsc half_rate = pair_descriptor(4);
  half_rate.sample_rate = 96000;
  half_rate.full_rate = 0;
  half_rate.enc_opts |= 4;  // frames of half the usual size
  for (const Case& c : std::initializer_list<Case>{
           {"two tiles", pair_descriptor(), 5, {}, 0},
           {"four tiles, a short last subframe", pair_descriptor(4), 4, 2048, 0},
           {"trims across frames", pair_descriptor(), 6, 4000, 700},
           {"24 bits", pair_descriptor(0, 24), 4, {}, 100, 8},
           {"half rate", half_rate, 5, {}, 64},
           {"by subframes, two channels", pro_descriptor(2, 16, 0x2002 | 7 << 3), 8, {}, 33}}) {
    SCOPED_TRACE(c.name);
    std::vector<ProFrame> frames = noise_frames(c.frames, static_cast<int>(c.descriptor.channels));
    // A start of 4000 takes away the whole first frame and 1952 samples of the second.
    frames.front().skip_start = c.skip_start;
    frames.back().skip_end = c.skip_end;
    const Outputs outputs = decode_both(c.descriptor, frames);
    ASSERT_EQ(outputs.ring.frames(), outputs.core.frames());
    // A silent core would satisfy the comparisons below whatever the ring did.
    EXPECT_GT(outputs.product(2, 2, 0, frame_size), 1e8);
    EXPECT_LE(outputs.error(0), c.tolerance);
    EXPECT_LE(outputs.error(1), c.tolerance);
  }
}

TEST(WmaTileRing, FrameAlignedTilingStartsLaterAndGivesTheSameSamples) {
  wma::pro::TableSet tables = stand_in_tables();
  tables.switches.frame_aligned_tiling = true;
  const PairBlock block;
  // A default block has ratio 1, full correlation and no angle, so both channels equal the core.
  // The ring's output is one frame shorter, and its sample 0 is compared with the core's sample
  // 2048.
  const Outputs outputs = decode_both(pair_descriptor(), steady_frames({}, {block, block}, 6, false), tables);
  ASSERT_EQ(outputs.ring.frames() + frame_size, outputs.core.frames());
  EXPECT_LE(outputs.error(0, frame_size), 8);
  EXPECT_LE(outputs.error(1, frame_size), 8);
}

TEST(WmaTileRing, GoesOnAfterTheEndOfAStreamAndAfterAReset) {
  const PairBlock block = {{{.first = 3, .second = 2}}};
  const WmaStream stream = pro_stream(pair_descriptor(), steady_frames({}, {block, block}));
  const WmaDecoder decoder(wma::create_decoder(&stream.descriptor, &stand_in_tables(), nullptr));
  const DecodedWma first = decode_wma(decoder.get(), stream.payloads);
  zwmad_reset(decoder.get());
  // Stopping after three payloads leaves the decoder in the middle of the stream. The reset must
  // clear that state, or the next decode would differ from the first.
  decode_wma(decoder.get(), std::span(stream.payloads).first(3));
  zwmad_reset(decoder.get());
  EXPECT_EQ(decode_wma(decoder.get(), stream.payloads).samples, first.samples);
  EXPECT_EQ(decode_pro(stream.recut([] { return 100; })).samples, first.samples);

  std::vector<ProFrame> frames = noise_frames(8, 1, false);
  // An end in the fourth of eight frames puts two streams in one. Over the join the ring returns
  // 1024 samples fewer than the core.
  frames[3].skip_end = 0;
  const Outputs joined = decode_both(pair_descriptor(), frames);
  EXPECT_EQ(joined.ring.frames(), joined.core.frames() - frame_size / 2);
}

TEST(WmaChannelExt, EqualGainsGiveTwoEqualChannelsInEveryTiling) {
  const PairBlock block = {{{.first = 0, .second = 0}}};
  for (const TilingMode mode : {TilingMode::fixed, TilingMode::by_subframes, TilingMode::by_split_flags}) {
    PairWriter writer;
    writer.gain_form = true;
    writer.tiling = mode;
    // Four tiles of 512 samples with the first and last split in two make the six that are written
    // below.
    if (mode == TilingMode::by_split_flags) writer.split_flags = {true, false, false, true};
    // With tiles of 256 to 512 samples, the four cuts of the frames give these counts.
    const int by_subframes[] = {4, 5, 4, 5};
    std::vector<ProFrame> frames = noise_frames(6);
    for (int f = 0; f < 6; ++f) {
      // A wrong count would shift all bits that follow. For the last cut, 1024 gives two tiles,
      // 512 and 256 one each, and the two subframes of 128 share one: five in all.
      const int count = mode == TilingMode::fixed          ? 4
                        : mode == TilingMode::by_subframes ? by_subframes[f % 4]
                                                           : 6;
      writer.put(frames[f], f < 2, Tiles(count, block));
    }
    const Outputs outputs = decode_both(pair_descriptor(4), frames);
    ASSERT_EQ(outputs.ring.frames(), outputs.core.frames());
    EXPECT_LE(outputs.error(0), 1);
    EXPECT_LE(outputs.error(1), 1);
  }
}

TEST(WmaChannelExt, TwoCodedChannelsAreFoldedIntoTheirMean) {
  std::vector<ProFrame> frames = noise_frames(4, 2);
  for (ProFrame& frame : frames) {
    for (ProSubframe& subframe : frame.subframes)
      subframe.groups = {
          {.members = 3, .transform = wma::pro::GroupTransform::sum_difference, .bands = UINT32_MAX}};
  }
  Outputs outputs = decode_both(pro_descriptor(2, 16, channel_ext_options(0)), frames);
  ASSERT_EQ(outputs.ring.frames(), outputs.core.frames());
  Samples& core = outputs.core.samples;
  // Replaces the decoded core by what the fold should give, the same mean in both channels, so
  // that error() can compare against it.
  for (size_t i = 0; i < core.size(); i += 2) core[i] = core[i + 1] = (core[i] + core[i + 1]) >> 1;
  EXPECT_LE(outputs.error(0), 1);
  EXPECT_LE(outputs.error(1), 1);
}

// Mode 3, with one band, no angles, absolute scales of 200 levels, and selections that hold for all tiles.
TEST(WmaChannelExt, ReadsTheOtherHalfOfTheSyntax) {
  std::vector<ProFrame> frames = noise_frames(6, 1, false);
  for (ProFrame& frame : frames) {
    BitBuilder& bits = frame.subframes[0].plus;
    bits.put(0b1000, 4).put(0b10, 2);                            // a header, with channel extension alone
    bits.put(0, 3).flag(false).flag(true).flag(false);           // only the choice varies; the power form
    bits.put(0, 2).flag(false).put(0, 2).put(0, 2).flag(true);   // threshold to delay; no angles
    bits.put(3, 2).put(0, 2).put(0, 2).put(0b10, 2).flag(true);  // levels; sums; fixed tiles; more data
    bits.flag(true);
    for (int tile = 0; tile < 2; ++tile) {
      bits.flag(true).flag(false).flag(true).put(0b11, 2).flag(true);
      pair_scale_code(false).put(bits, 4);
      bits.put(3, 2).flag(false).flag(false);  // the index -19; full correlation
    }
  }
  zwmad_initdsc descriptor = pair_descriptor();
  // Switches bit 13 off and bit 14 on, which turns mode 2 into mode 3.
  descriptor.adv_opts ^= 0x6000;
  // This scale has 40 steps to a factor of ten, so the index -19 gives 0.335 and a gain of 0.67 /
  // 1.335 = 0.502.
  const double ratio = std::pow(10, -19 / 40.0);
  EXPECT_NEAR(decode_both(descriptor, frames).gain(0), 2 * ratio / (ratio + 1), 0.002);
}

// An index step is 5/33 of a decade, so 4 gives 4.04 and -4 gives 0.248. With correlation 1 and no
// angle the normalised scale is 2r / (r + 1)^2, and times the share r + 1 this leaves the 2r / (r
// + 1) of left_gain.
double ratio_of(int index) { return std::pow(10, 5.0 * index / 33); }
// With full correlation the two gains add up to 2.
double left_gain(double ratio) { return 2 * ratio / (ratio + 1); }

TEST(WmaChannelExt, TheRatioSharesOutTheSignal) {
  for (const auto& [index, config] : {std::pair{0, 0}, {2, 1}, {-5, 3}, {15, 4}, {32, 2}}) {
    const PairBlock own = {{{.first = index}}, config};
    // The second tile of each frame repeats the first, so all its changes are 0 and the result
    // shows whether the decoder predicted from the right block.
    const PairBlock predicted = {own.bands, config, true};
    const Outputs outputs = decode_both(pair_descriptor(), steady_frames({}, {own, predicted}));
    // The decoder holds the ratio at index 17, so 32 gives 10^(85/33) = 376 and a gain of 1.995
    // rather than a full 2.
    const double expected = left_gain(ratio_of(std::min(index, 17)));
    EXPECT_NEAR(outputs.gain(0), expected, 0.002) << index;
    EXPECT_NEAR(outputs.gain(1), 2 - expected, 0.002) << index;
  }
}

TEST(WmaChannelExt, EachBandHasItsOwnRatio) {
  // The first three of the four bands are a quarter of the spectrum, and a third of the noise.
  const PairBlock block = {{{.first = 32}, {.first = 32}, {.first = 32}, {.first = -32}}};
  const Outputs outputs = decode_both(pair_descriptor(), steady_frames({}, {block, block}, 6, false));
  // The lower third of the noise goes almost wholly to the left with gain 2, and the rest to the
  // right: 2 * 1/3 and 2 * 2/3.
  EXPECT_NEAR(outputs.gain(0), 2.0 / 3, 0.06);
  EXPECT_NEAR(outputs.gain(1), 4.0 / 3, 0.06);
}

TEST(WmaChannelExt, AnAngleRaisesBothChannelsAboveTheirSum) {
  // Two signals a quarter of a turn apart have the mean that two equal ones of 3 dB less would have.
  for (const int angle : {2, -2}) {
    const PairBlock block = {{{.angle = angle}}};
    const Outputs outputs = decode_both(pair_descriptor(), steady_frames({}, {block, block}));
    // The angle has eight steps to a turn, so 2 and -2 are quarter turns with a cosine of 0. The
    // scale is then 2 / sqrt(4 * 2) = 0.707, times a share of 2. The sign makes no difference to a
    // cosine.
    EXPECT_NEAR(outputs.gain(0), std::sqrt(2), 0.002);
  }
}

TEST(WmaChannelExt, ReverberationGivesTheCodedCorrelation) {
  for (const int index : {0, 2, 4}) {
    const PairBlock block = {{{.second = index}}};
    const Outputs outputs = decode_both(pair_descriptor(4), steady_frames({}, Tiles(4, block), 10, false));
    // Measures from the seventh frame on, when the reverberation has built up.
    const auto product = [&](int a, int b) { return outputs.product(a, b, 6 * frame_size, 2 * frame_size); };
    EXPECT_NEAR(product(0, 1) / std::sqrt(product(0, 0) * product(1, 1)), index / 5.0, 0.1);
    // At equal ratios the direct gain is 1 whatever the correlation, and the reverberation has
    // opposite signs in the two channels, so it cancels in their sum. For a correlation of 0.4 it
    // has gain 0.655, and (1 - 0.43) / (1 + 0.43) gives 0.4 again.
    EXPECT_NEAR((product(0, 2) + product(1, 2)) / product(2, 2), 2, 0.01);
  }
}

TEST(WmaChannelExt, ParametersAreInterpolatedBetweenTheirTiles) {
  // The two blocks have different band counts, so interpolating also has to match their bands.
  const PairBlock left = {{{.first = 4}}, 1};
  const PairBlock right = {{{.first = -4}}, 3};
  // The mean is taken of the ratios, not of their indexes: it is 2.14, while the mean index 0
  // would give 1.
  const double halfway = (ratio_of(4) + ratio_of(-4)) / 2;
  const auto gain_in = [](const Outputs& outputs, int tile_size, int tile) {
    // Takes 32 samples around the middle of a tile, whose output comes half a frame earlier than
    // its number suggests: tile 8 of 512 samples is measured from 3312.
    return outputs.gain(0, tile * tile_size + tile_size / 2 - frame_size / 2 - 16, 32);
  };
  const Outputs within = decode_both(pair_descriptor(4), steady_frames({}, {{}, left, {}, right}, 6, false));
  for (int tile = 8; const double ratio : {halfway, ratio_of(4), halfway, ratio_of(-4)}) {
    EXPECT_NEAR(gain_in(within, 512, tile++), left_gain(ratio), 0.03) << tile;
  }

  // Spans of three tiles in frames of two.
  std::vector<ProFrame> frames = noise_frames(7, 1, false);
  // Counted from the start of the stream, `left` falls on tiles 3 and 9 and `right` on 6 and 12.
  // Tile 4 is thus one third of the way to the right, and tile 11 two thirds.
  const Tiles tiles[] = {{{}, left}, {{}, {}}, {right, {}}};
  PairWriter writer;
  for (int f = 1; f < 7; ++f) writer.put(frames[f], f == 1, tiles[(f - 1) % 3]);
  const Outputs across = decode_both(pair_descriptor(), frames);
  EXPECT_NEAR(gain_in(across, 1024, 4), left_gain((2 * ratio_of(4) + ratio_of(-4)) / 3), 0.03);
  EXPECT_NEAR(gain_in(across, 1024, 11), left_gain((ratio_of(4) + 2 * ratio_of(-4)) / 3), 0.03);

  // Spans of four tiles, whose parameters hold between their second and third: the four tiles from there lie
  // 1/8, 3/8, 5/8 and 7/8 of the way to the next parameters.
  const PairBlock left_between = {left.bands, left.config, false, true};
  const PairBlock right_between = {right.bands, right.config, false, true};
  frames = noise_frames(6, 1, false);
  // Clears the remembered block, as a new stream begins.
  writer = {};
  for (int f = 0; f < 6; ++f)
    writer.put(frames[f], f < 2, {{}, {}, f % 2 ? right_between : left_between, {}});
  const Outputs between = decode_both(pair_descriptor(4), frames);
  for (int tile = 10; tile < 16; ++tile) {
    // Tile 10 is the third of frame 2, where the left parameters hold, and tile 14 the third of
    // frame 3, where the right ones do. Tile 13 has weight 7/8, and from 14 on the two change
    // places.
    const double from = ratio_of(tile < 14 ? 4 : -4);
    const double to = ratio_of(tile < 14 ? -4 : 4);
    const double weight = (2 * ((tile - 10) % 4) + 1) / 8.0;
    EXPECT_NEAR(gain_in(between, 512, tile), left_gain(from + weight * (to - from)), 0.03) << tile;
  }
}

TEST(WmaChannelExt, InconsistentParametersAreCorruption) {
  const PairBlock block;
  // As the first tile after the header this has no earlier block to take its differences from.
  const PairBlock predicted = {.from_tile = true};
  const PairBlock between = {.is_between_tiles = true};
  zwmad_initdsc small_pool = pair_descriptor(4);
  // With these option bits cleared the pool has no room for the four blocks that each frame
  // brings.
  small_pool.adv_opts &= ~0xC00U;
  for (const auto& [name, descriptor, tiles] :
       std::initializer_list<std::tuple<const char*, zwmad_initdsc, Tiles>>{
           {"predicted from before the header", pair_descriptor(), {predicted, block}},
           {"new within a span", pair_descriptor(4), {{}, block, block, {}}},
           {"an empty span", pair_descriptor(), {between, block}},
           {"never any", pair_descriptor(), {{}, {}}},
           {"too few tiles", pair_descriptor(4), {block, block}},
           {"more blocks than the pool has", small_pool, Tiles(4, block)}}) {
    EXPECT_NE(decode_pro(pro_stream(descriptor, steady_frames({}, tiles))).log.find("corruption"),
              std::string::npos)
        << name;
  }
}

TEST(WmaChannelExt, SurvivesMutatedPlusBits) {
  const PairBlock block = {{{3, 2, 1}, {-20, 4, -2, false}, {1, 0, 0}}, 1};
  std::mt19937 random(2);
  for (const bool gain_form : {false, true}) {
    PairWriter writer;
    writer.gain_form = gain_form;
    writer.tiling = TilingMode::by_split_flags;
    // One split among four tiles makes the five that are written below.
    writer.split_flags = {false, true, false, false};
    const WmaStream stream =
        pro_stream(pair_descriptor(7), steady_frames(writer, {block, {}, block, {}, block}, 4, false));
    for (int round = 0; round < 150; ++round) {
      wma::pro::TableSet tables = stand_in_tables();
      tables.switches.frame_aligned_tiling = round % 4 == 0;
      WmaStream mutated = stream;
      // Flips one to three bits in bytes 7 to 36 of the four payloads. The seed is fixed, so a
      // failing round comes back in the next run.
      for (int flips = round % 3; flips >= 0; --flips)
        mutated.payloads[random() % 4][7 + random() % 30] ^= 1 << random() % 8;
      // Messages and lost frames are allowed here. What must hold is that decoding returns, with
      // no more samples than four frames have.
      EXPECT_LE(decode_pro(mutated, tables).frames(), 4U * frame_size);
    }
  }
}

}  // namespace
}  // namespace vemo::test
