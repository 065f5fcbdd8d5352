// BSAC frames that are written and decoded with the stand-in tables.
#include <cmath>
#include <random>

#include "aac/bsac/frame_writer.h"
#include "aac/decoder/context.h"
#include "support/aac_streams.h"
#include "support/bsac_tables.h"

namespace vemo::test {
namespace {

using namespace aac;

zaacd_cfg bsac_config(int channels, uint32_t sample_rate = 44100) {
  zaacd_cfg config = plain_config(sample_rate);
  config.channels = channels;
  config.bsac = 1;
  return config;
}

class BsacDecoder : public AacDecoder {
 public:
  explicit BsacDecoder(const BsacFrame& frame) : AacDecoder(bsac_config(frame.channels, frame.sample_rate)) {
    get()->bsac.tables = &stand_in_bsac_tables;
  }

  // Only as far as the quantised lines.
  std::span<Channel> parse(Bytes frame) {
    BitCursor bits(frame);
    EXPECT_EQ(bsac::zaacd_bsac(get()->bsac, get()->config, bits, get()->work->block), ZAAC_OK);
    // The span looks into the decoder's work memory, so the decoder has to outlive it, and another
    // parse overwrites what it shows.
    return get()->work->block.decoded();
  }

  // And as far as the spectrum.
  std::span<Channel> spectra(const BsacFrame& frame) {
    const std::span<Channel> channels = parse(write_bsac(frame).bytes);
    // The band tools work on dequantised values, so this order matters.
    bsac::dequantise(channels);
    bsac::apply_band_tools(channels, get()->bsac.noise, get()->signal.noise);
    return channels;
  }
};

// Gives the type of WrittenFrame::sent, so that one comparison covers a whole channel.
Spectrum lines_of(const Channel& channel) {
  Spectrum lines;
  std::copy_n(channel.values.begin(), frame_length, lines.begin());
  return lines;
}

// Both ends are included: for -3 to 3 the remainder of 7 gives 0 to 6, less 3. The sequence of
// mt19937 is fixed by the C++ standard, that of its distributions is not, so a seed gives the same
// numbers with any library.
int pick(std::mt19937& random, int low, int high) {
  return low + static_cast<int>(random() % (high - low + 1));
}

// Each band gets up to `planes` planes, and its lines any number of them.
void fill_lines(BsacFrame& frame, std::mt19937& random, int planes) {
  for (int channel = 0; channel < frame.channels; ++channel) {
    for_each_band(frame.layout(), [&](int, int first, int width) {
      const int band_planes = pick(random, 0, planes);
      for (int32_t& line : std::span(frame.lines[channel]).subspan(first, width)) {
        // Choosing the width first makes small values common: with 3 bits the limit is 7, with 0
        // bits the line is zero.
        const int limit = (1 << pick(random, 0, band_planes)) - 1;
        line = pick(random, -limit, limit);
      }
    });
  }
}

// Gives a frame that the writer can express in full: whatever a field may not signal under the
// chosen mask, start band or channel count is left at zero. Otherwise the decoder could not know
// of it and the comparison would fail.
BsacFrame random_frame(std::mt19937& random) {
  struct Type {
    // The type for the header, the model it selects, which the writer has to be told, and the most
    // planes that a line may have.
    int number, model, planes;
  };
  constexpr Type types[] = {{0, 0, 2},  {3, 1, 3},  {7, 2, 4},   {8, 3, 5},
                            {23, 4, 6}, {25, 5, 7}, {22, 6, 15}, {31, 6, 12}};
  const Type type = types[pick(random, 0, 7)];
  BsacFrame frame = {.sample_rate = sample_rates[pick(random, 0, 11)],
                     .channels = pick(random, 1, 2),
                     .frame_length = pick(random, 0, 1) * pick(random, 0, 2047),
                     .top_layer = pick(random, 0, 63),
                     .base_snf = pick(random, 0, 3),
                     .base_band = pick(random, 0, 31),
                     .cband_si_type = type.number,
                     .cband_si_model = type.model,
                     .base_scf_model = pick(random, 0, 7),
                     .enh_scf_model = pick(random, 0, 7),
                     .sequence = static_cast<WindowSequence>(pick(random, 0, 3)),
                     .max_sfb = 0,
                     .grouping = pick(random, 0, 127),
                     .pns_start_sfb = pick(random, 0, 20)};
  // layout() was asked with max_sfb = 0 just for its band count, which caps the choice.
  frame.max_sfb = std::min<int>(pick(random, 0, 60), frame.layout().bands.count);
  frame.ms_mask = frame.channels == 2 ? pick(random, 0, 3) : 0;
  for_each_band(frame.layout(), [&](int entry, int, int) {
    // Entries of short windows go by 16 for each group, so entry 18 is band 2 of group 1.
    const int number = frame.layout().is_short() ? entry % 16 : entry;
    // The same condition under which put_modes sends the noise flags.
    const bool may_be_noise = frame.ms_mask % 3 == 0 && number >= frame.pns_start_sfb;
    // Mask 1 allows symbols 0 and 1, mask 3 allows 0 to 3, and with 0 or 2 no symbol is sent.
    frame.bands[entry] = {pick(random, 0, frame.ms_mask & 1 ? frame.ms_mask : 0),
                          {may_be_noise && pick(random, 0, 1), may_be_noise && pick(random, 0, 1)},
                          pick(random, 0, 3),
                          {pick(random, 0, 63), pick(random, 0, 63)}};
  });
  // Has to come after max_sfb is settled, since it goes by the final layout.
  fill_lines(frame, random, type.planes);
  return frame;
}

TEST(Bsac, GivesTheTopPlanesThatTheBudgetsAllow) {
  std::mt19937 random(1);
  int late_signs = 0, partial_frames = 0;
  for (int round = 0; round < 200; ++round) {
    const BsacFrame frame = random_frame(random);
    const WrittenFrame written = write_bsac(frame);
    BsacDecoder decoder(frame);
    const std::span<Channel> channels = decoder.parse(written.bytes);
    // Compares with what was sent and not with the source, because the budget cuts most planes at
    // some point.
    for (int i = 0; i < frame.channels; ++i) ASSERT_EQ(lines_of(channels[i]), written.sent[i]) << round;
    late_signs += written.late_signs;
    partial_frames += written.sent != frame.lines;
  }
  // These two make sure that the random frames reach the rare cases: a sign cut off from its
  // leading one, and lines that lost planes.
  EXPECT_GT(late_signs, 100);
  EXPECT_GT(partial_frames, 50);
}

// Here the comparison is with the source itself, so every plane and sign has to fit, at each rate
// and in both kinds of layout.
TEST(Bsac, GivesTheSourceWhenThereIsRoom) {
  std::mt19937 random(2);
  for (const uint32_t rate : sample_rates) {
    for (const bool is_short : {false, true}) {
      BsacFrame frame = {.sample_rate = rate,
                         .channels = pick(random, 1, 2),
                         .top_layer = 16,
                         .base_band = 31,
                         .sequence = is_short ? WindowSequence::eight_short : WindowSequence::only_long,
                         .grouping = pick(random, 0, 127)};
      frame.max_sfb = frame.layout().bands.count;
      fill_lines(frame, random, 4);
      // Needs all 15 planes, while the other lines have at most 4. Set after fill_lines, which
      // would overwrite it.
      frame.lines[0][5] = -32767;
      BsacDecoder decoder(frame);
      const std::span<Channel> channels = decoder.parse(write_bsac(frame).bytes);
      for (int i = 0; i < frame.channels; ++i) ASSERT_EQ(lines_of(channels[i]), frame.lines[i]) << rate;
    }
  }
}

TEST(Bsac, StopsAfter48EnhancementLayers) {
  const BsacFrame frame = {.top_layer = 63, .base_band = 0, .enh_scf_model = 0, .max_sfb = 49};
  WrittenFrame written = write_bsac(frame);
  // More input than was written, so that it is not the end of the data that stops the decoder.
  written.bytes.resize(written.bytes.size() + 200, 0x55);
  BsacDecoder decoder(frame);
  const Channel& channel = decoder.parse(written.bytes)[0];
  // 60 is max_scalefactor less 100, with a difference of 0. The next band was not reached and
  // keeps the 0 of a new decoder.
  EXPECT_EQ(channel.stream.scale_factors[34], 60);  // the band that ends at line 512
  EXPECT_EQ(channel.stream.scale_factors[35], 0);
}

// The same frame as AAC LC, whose lines go band by band within a group.
ByteVector as_lc_block(const BsacFrame& frame) {
  // One scale factor, taken from band 0 of the first channel, serves for everything, so this is
  // right only for frames whose bands are all alike.
  const WindowLayout layout = frame.layout();
  std::array<ChannelSpec, 2> channels;
  for (int i = 0; i < 2; ++i) {
    channels[i] = {frame.sequence, frame.grouping, frame.max_sfb,
                   frame.max_scalefactor - frame.bands[0].difference[0]};
    channels[i].tns = frame.tns;
    // first is the first window of the group; the step adds the length of the group just done
    // before it moves on.
    for (int group = 0, first = 0; group < layout.group_count; first += layout.group_length[group++]) {
      for (int band = 0; band < frame.max_sfb; ++band) {
        for (int window = first; window < first + layout.group_length[group]; ++window) {
          const int32_t* lines = &frame.lines[i][window * short_length + layout.bands.offsets[band]];
          channels[i].lines.insert(channels[i].lines.end(), lines, lines + layout.bands.width(band));
        }
      }
    }
  }
  if (frame.channels == 1) return BlockBuilder().sce(channels[0]).end();
  // Symbol 2 becomes book 15, intensity in phase, and symbol 3 becomes 14, out of phase.
  if (frame.ms_mask == 3) channels[1].book = 17 - frame.bands[0].stereo;
  // LC has no mask 3; there the book alone tells of intensity, so the mask becomes 0.
  return BlockBuilder().cpe(channels[0], channels[1], frame.ms_mask % 3).end();
}

// Encodes the same lines twice, as BSAC for this decoder and as LC for ffmpeg, and compares the
// sound.
TEST(Bsac, SoundsLikeTheSameLinesAsLcInFfmpeg) {
  std::mt19937 random(3);
  for (const int channels : {1, 2}) {
    Blocks frames, blocks;
    for (int i = 0; i < 24; ++i) {
      BsacFrame frame = {.channels = channels,
                         .max_scalefactor = 157,
                         .base_band = 16,
                         .sequence = static_cast<WindowSequence>(i % 4),
                         .grouping = pick(random, 0, 127)};
      frame.max_sfb = frame.layout().is_short() ? 9 : 36;
      // Six frames for each mask from 0 to 3, so each mask meets all four window sequences.
      frame.ms_mask = channels == 2 ? i / 6 : 0;
      const bool is_intensity = frame.ms_mask == 3;
      // All bands get the same tool and difference, as as_lc_block requires. With intensity the
      // second channel's difference is its position, kept at 0.
      frame.bands.fill(
          {.stereo = is_intensity ? 2 + i % 2 : 1, .difference = {i % 7, is_intensity ? 0 : i % 7}});
      if (frame.ms_mask == 0 && !frame.layout().is_short()) {
        // The same function writes the filter into both streams, so the two decoders get identical
        // bits.
        frame.tns = [](BitBuilder& bits) {
          bits.put(1, 2).put(1, 1).put(40, 6).put(2, 5).put(0, 2).put(0x2E, 8);
        };
      }
      fill_lines(frame, random, 4);
      frames.push_back(write_bsac(frame).bytes);
      blocks.push_back(as_lc_block(frame));
    }
    const Samples decoded = BsacDecoder({.channels = channels}).decode_all(frames);
    const Samples reference = ffmpeg_pcm(saved("lc.aac", as_adts(blocks, 44100, channels)));
    ASSERT_EQ(decoded.size(), reference.size());
    // Two silent outputs would agree as well, so the reference must have some level.
    EXPECT_GT(power_db(reference), 50);
    // Leaves room for different rounding in the two decoders.
    EXPECT_LE(difference(decoded, reference).peak, 2);
  }
}

// Checks one band for each tool in the last window of a group of seven, so that a tool that stops
// at the group's first window would be noticed.
TEST(Bsac, AppliesEachBandsOwnTool) {
  BsacFrame frame = {.channels = 2,
                     .max_scalefactor = 140,
                     .sequence = WindowSequence::eight_short,
                     .max_sfb = 7,
                     .grouping = 0b0111111,
                     .pns_start_sfb = 5,
                     .ms_mask = 3};
  const BsacBand bands[] = {{.difference = {0, 4}},
                            {.stereo = 1, .difference = {0, 4}},
                            {.stereo = 2, .difference = {0, 8}},  // position 4
                            {.stereo = 3, .difference = {0, 5}},  // position -3
                            {.difference = {40, 40}},
                            {.is_noise = {true, true}, .difference = {6, 0}},
                            {.is_noise = {true, false}, .difference = {10, 0}}};
  // In the grouping the leading 0 starts a new group at window 1 and the six ones add windows 2 to
  // 7, so group 1 includes the last window.
  std::ranges::copy(bands, &frame.bands[band_entry(1, 0)]);
  constexpr int last_window = 7 * short_length;
  for (Spectrum& lines : frame.lines) std::fill_n(&lines[last_window], 16, 1);
  frame.lines[0][last_window + 16] = -32767;

  BsacDecoder decoder(frame);
  const std::span<Channel> channels = decoder.spectra(frame);
  const auto pair_at = [&](int line) {
    return std::array{channels[0].values[last_window + line], channels[1].values[last_window + line]};
  };
  // A line of 1 has a gain of 2^((140 - 100) / 4) = 1024, and a difference of 4 halves it to 512.
  EXPECT_EQ(pair_at(0), (std::array{1024, 512}));
  // Mid and side: 1024 + 512 and 1024 - 512.
  EXPECT_EQ(pair_at(4), (std::array{1536, 512}));
  // Position 4 takes the first channel's 1024 times 2^(-4 / 4).
  EXPECT_EQ(pair_at(8), (std::array{1024, 512}));
  EXPECT_NEAR(pair_at(12)[1], -1024 * std::exp2(0.75), 1);
  // The difference of 40 makes the gain 1, and the quantised value is expected to be held at 8191.
  EXPECT_NEAR(pair_at(16)[0], -std::pow(8191, 4.0 / 3), 2);

  const auto noise_level = [&](int channel, int first) {
    double sum = 0;
    for (int i = 0; i < 8; ++i) sum += std::pow(channels[channel].values[last_window + first + i], 2);
    // The inverse of an energy of 2^(level / 2), so the result compares directly with noise_energy
    // less the difference. The 1 keeps the logarithm finite for silence and gives exactly 0.
    return 2 * std::log2(sum + 1);
  };
  EXPECT_NEAR(noise_level(0, 20), 70 - 6, 0.1);
  EXPECT_NEAR(noise_level(0, 28), 70 - 10, 0.1);
  EXPECT_EQ(noise_level(1, 20), 0);  // its noise mode is 0
}

TEST(Bsac, BandsThatAreNotReachedKeepTheirScaleFactorsThroughAReset) {
  BsacDecoder decoder({});
  // Leaves 150 - 100 = 50 in the bands, to be found again after the reset.
  ASSERT_EQ(decoder.decode(write_bsac({.max_scalefactor = 150}).bytes), ZAAC_OK);
  zaacd_reset(decoder.get());
  const Channel& channel =
      decoder.parse(write_bsac({.top_layer = 0, .max_scalefactor = 130, .base_band = 1}).bytes)[0];
  EXPECT_EQ(channel.stream.scale_factors[7], 30);
  EXPECT_EQ(channel.stream.scale_factors[8], 50);
}

TEST(Bsac, RefusesWhatItCannotDecode) {
  const ByteVector frame = write_bsac({}).bytes;
  AacDecoder as_shipped(bsac_config(1));
  EXPECT_EQ(as_shipped.decode(frame), ZAAC_UNSUPPORTED);
  const zcmn_bs_buf input = input_of(frame);
  zaacd_stream_info info = {};
  EXPECT_EQ(zaacd_info(as_shipped.get(), &input, &info), ZAAC_OK);
  EXPECT_EQ(info.channels, 1U);
  EXPECT_EQ(info.sample_rate, 44100U);

  for (const int channels : {0, 3, 7})
    EXPECT_EQ(BsacDecoder({.channels = channels}).decode(frame), ZAAC_UNSUPPORTED);
  BsacDecoder decoder({});
  EXPECT_EQ(decoder.decode(write_bsac({.is_segmented = true}).bytes), ZAAC_UNSUPPORTED);
  // Pins the longest input that is accepted: one byte less passes, even though it is all zeros.
  EXPECT_EQ(decoder.decode(ByteVector(40'836)), ZAAC_UNSUPPORTED);
  EXPECT_EQ(decoder.decode(ByteVector(40'835)), ZAAC_OK);
}

TEST(Bsac, TooManyBandsOrNoDataGiveSilence) {
  ByteVector too_many_bands = write_bsac({.max_sfb = 49}).bytes;
  too_many_bands.resize(300, 0x5A);
  // The bit is number 60 of the frame, the last but one of the six bits of max_sfb, so it is worth
  // 2: 49 | 2 = 51.
  too_many_bands[7] |= 0x08;  // max_sfb, which ends with bit 61, becomes 51
  BsacDecoder decoder({});
  // Besides the bad band count these are an empty frame and one that ends inside its header. Each
  // must still give a full frame of zeros.
  EXPECT_EQ(decoder.decode_all({too_many_bands, {}, {0x12}}), Samples(3 * frame_length));
}

// The decoder must accept any payload and give a full frame, without claiming to have read more
// than it got.
TEST(Bsac, DamagedFramesStillGiveSamples) {
  std::mt19937 random(4);
  for (int round = 0; round < 120; ++round) {
    const BsacFrame frame = random_frame(random);
    auto [bytes, header_size, sent, late_signs] = write_bsac(frame);
    // Leaves the header whole, so the first two kinds of damage reach the arithmetic decoder with
    // a valid plan.
    const std::span<uint8_t> payload = std::span(bytes).subspan(header_size);
    if (round % 3 == 0) std::ranges::fill(payload, 0xFF);
    if (round % 3 == 1) std::ranges::generate(payload, [&] { return pick(random, 0, 255); });
    // Cuts off at least one byte and may cut into the header or leave nothing. It replaces the
    // storage that payload looks into, so payload must not be used after this.
    if (round % 3 == 2) bytes = ByteVector(bytes.begin(), bytes.begin() + random() % bytes.size());
    BsacDecoder decoder(frame);
    ASSERT_EQ(decoder.decode(bytes), ZAAC_OK);
    EXPECT_EQ(std::ssize(decoder.samples()), frame_length * frame.channels);
    EXPECT_LE(decoder.status.bytes_consumed, bytes.size());
  }
}

}  // namespace
}  // namespace vemo::test
