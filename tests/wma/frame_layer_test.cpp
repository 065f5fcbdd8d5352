// Version 3's frame header and output, with a stand-in for the decoder of subframes.
#include "wma/decoder.h"
#include "wma/decoding.h"
#include "wma/lossless/frame_store.h"
#include "wma/overlap_ring.h"
#include "wma/subframe.h"

namespace vemo::wma {
namespace {

using test::BitBuilder;
using test::Samples;

constexpr int frame_size = 2048;

// Reads a 25-bit sample for each channel and fills the subframe with it; there are no transitions.
struct ConstantSubframes final : SubframeDecoder {
  explicit ConstantSubframes(zwmad_audio_obj& its_audio) : audio(its_audio) {}

  void begin_subframe() override { is_open = false; }

  Status decode_subframe(BitInput& bits) override {
    // is_open outlives the call, so a repeated call for the same subframe does not open it twice;
    // begin_subframe clears it for the next one.
    if (!std::exchange(is_open, true)) WMA_TRY(open_v3_subframe(audio));
    Subframe& subframe = audio.subframe;
    subframe.overlap = {.ovl_at_start = false, .ovl_at_end = false};
    // Pro coefficients carry coef_frac_bits bits of fraction and lossless ones are whole numbers;
    // the shift makes a coded value come out the same from both.
    const int shift = audio.stream.coding == Coding::pro ? coef_frac_bits : 0;
    for (const int c : subframe.channels()) {
      std::fill_n(audio.ch_info[c].coef, subframe.size_adj, bits.signed_number(25) << shift);
    }
    return bits.commit();
  }

  zwmad_audio_obj& audio;
  bool is_open = false;
};

// Assembles the decoder by hand, so that ConstantSubframes can take the place of the real subframe
// decoder. The stream parameters come first because the layout, the transform, the sample store
// and the output are all set up from them, and the reset comes when every part is in place.
test::DecodedWma decode(const test::WmaStream& stream, zcmn_pcm_buf* planar = nullptr) {
  zwmad_ctx handle;
  handle.ops.dec = zwmad_dec;
  handle.dec_obj = make_aligned<zwmad_dec_obj>();
  zwmad_dec_obj& dec = *handle.dec_obj;
  zwmad_audio_obj& audio = dec.audio;
  EXPECT_EQ(derive_stream_params(stream.descriptor, audio.stream), Status::ok);
  audio.decoded_layout = {audio.stream.channels, audio.stream.channel_mask};
  EXPECT_TRUE(audio.transform.allocate(audio.stream.frame_size));
  EXPECT_EQ(
      audio.stream.coding == Coding::pro ? create_overlap_ring(audio) : lossless::create_frame_store(audio),
      Status::ok);
  EXPECT_EQ(set_up_output(dec.output, stream.descriptor, audio), Status::ok);
  dec.subframes = make_owned<ConstantSubframes>(audio);
  EXPECT_EQ(zwmad_reset(&handle), ZWMAD_OK);
  if (!planar) return test::decode_wma(&handle, stream.payloads);

  // With planar slots, one call decodes from the first payload and only its result is returned;
  // the samples go to the caller's buffers.
  test::ByteVector payload = stream.payloads[0];
  const zcmn_bs_buf input = {payload.data(), static_cast<uint32_t>(payload.size())};
  zwmad_dec_stat status = {};
  return {.result = zwmad_decode(&handle, &input, planar, &status)};
}

zwmad_initdsc descriptor_of(Coding coding, int channels, int bits, uint32_t options) {
  zwmad_initdsc descriptor = test::wma_descriptor(
      coding == Coding::pro ? ZCMN_FORMAT_WMA_PRO : ZCMN_FORMAT_WMA_LOSSLESS, channels, bits, options);
  descriptor.block_align = 64;
  return descriptor;
}

// "01 1" as bits, then the samples of the stand-in.
BitBuilder frame(std::string_view header, std::initializer_list<int> samples = {}) {
  BitBuilder bits;
  for (const char digit : header) {
    if (digit != ' ') bits.flag(digit == '1');
  }
  // A negative sample keeps its low 25 bits, which signed_number(25) restores. That is one bit
  // more than 24-bit output holds, so a frame can carry values that must be clipped.
  for (const int sample : samples) bits.put(sample, 25);
  return bits;
}

// The values of one channel, each with the number of times that it repeats.
using Runs = std::vector<std::pair<int, int>>;

Runs runs_of(const test::DecodedWma& decoded, int channel) {
  Runs runs;
  for (size_t i = channel; i < decoded.samples.size(); i += decoded.channels) {
    if (runs.empty() || runs.back().first != decoded.samples[i]) runs.emplace_back(decoded.samples[i], 0);
    ++runs.back().second;
  }
  return runs;
}

TEST(FrameLayer, TilesEachChannelOnItsOwnAndTrimsBothEnds) {
  // A leading 0 means that the channels do not share one tiling. Each step then has a bit for each
  // channel that is furthest behind, or none if there is just one, and a size: 0 for 2048, 10 for
  // 1024, 11 for 512. A remainder of 512, the smallest size, needs no code.
  const std::vector<BitBuilder> frames = {
      // Left 2048; right 1024, 512, 512. No mixing; the first 1024 + 100 samples are dropped.
      frame("0  10 0  10 11  0  1 1 010001100100 0", {1, -1, -2, -3}),
      // Both 512 and 512, then left 1024; right 512, 512. The last 24 are dropped.
      frame("0  11 11  11 11  10 10  11  0  1 0 1 000000011000", {2, -4, 3, -5, 4, -6, -7})};
  const test::WmaStream stream = test::v3_stream(descriptor_of(Coding::pro, 2, 16, 2 << 3), frames);
  for (const test::WmaStream& input : {stream, stream.recut([] { return 1; })}) {
    const test::DecodedWma decoded = decode(input);
    EXPECT_EQ(decoded.log, "");
    // The second half of the longest last subframe waits for the next frame.
    EXPECT_EQ(runs_of(decoded, 0), (Runs{{1, 1948}, {2, 512}, {3, 512}, {4, 488}}));
    // After the second frame the last 512 samples wait, because the left channel ends with a
    // subframe of 1024. The right channel's -7 lies wholly within them and never appears; -6 loses
    // the 24 trimmed samples.
    EXPECT_EQ(runs_of(decoded, 1), (Runs{{-1, 924}, {-2, 512}, {-3, 512}, {-4, 512}, {-5, 512}, {-6, 488}}));
  }
}

TEST(FrameLayer, LosslessSubframesAreAnyMultipleOfTheSmallest) {
  // 3 x 512, then the rest; a length prefix, a gain byte and an end trim.
  const BitBuilder bits = frame("0000000000  1 10  10101010  1 0 1 000000001100", {5, 6});
  // 0xD0 is 2 << 3, for a unit of 512, and two flags that add the length prefix and the gain byte.
  // The size code is the multiple less one, so 10 means 3 x 512; the end trim of 12 leaves 500 of
  // the rest.
  const test::DecodedWma decoded =
      decode(test::v3_stream(descriptor_of(Coding::lossless, 1, 16, 0xD0), {bits}));
  EXPECT_EQ(runs_of(decoded, 0), (Runs{{5, 1536}, {6, 500}}));
}

TEST(FrameLayer, ACorruptTilingCostsItsPacket) {
  // The unit is 2048 >> 6 = 32 samples, so 33 subframes fill just 1056. It is their number that is
  // refused, not their sum.
  std::string too_many = "1";
  for (int i = 0; i < 33; ++i) too_many += "000000";
  const struct {
    Coding coding;
    uint32_t size_levels;
    std::string bad_header;
    std::string good_header;
    std::string text;
  } cases[] = {
      {Coding::pro, 2, "1 10 0", "1 0 0 0", "We encountered bit stream corruption!\n"},  // half, then whole
      {Coding::pro, 5, "1 110", "1 000 0 0", "We encountered a bit stream corruption!\n"},  // 1/64
      {Coding::pro, 1, "0 00 0", "1 0 0 0", "We encountered a bit stream corruption!\n"},   // for no channel
      {Coding::lossless, 6, too_many, "1 111111 0", "We encountered a bitstream corruption!\n"}};
  for (const auto& [coding, size_levels, bad_header, good_header, text] : cases) {
    const BitBuilder good = frame(good_header, {7, 7});
    const test::DecodedWma decoded = decode(
        test::v3_stream(descriptor_of(coding, 2, 16, size_levels << 3), {frame(bad_header), good, good}));
    EXPECT_EQ(decoded.log, text);
    // Both good frames decode, but Pro drops half a frame when it starts again and holds back
    // another half at the end, so it yields one frame where lossless yields two.
    EXPECT_EQ(runs_of(decoded, 0), (Runs{{7, coding == Coding::pro ? frame_size : 2 * frame_size}}));
  }
}

TEST(FrameLayer, AfterALossDecodingWaitsForAnEntryPoint) {
  std::vector<BitBuilder> frames;
  for (int i = 0; i < 20; ++i) frames.push_back(frame("0", {i}));
  test::WmaStream stream = test::v3_stream(descriptor_of(Coding::lossless, 1, 16, 0), frames);
  // Bit 0x08 of the first byte is the entry point mark. Packet 0 cannot start the decoding, while
  // 2 and 16 decode without the mark because nothing is missing before them, even as the number
  // wraps from 15 to 0. Once 17 is gone, 18 shows a gap and is skipped, and 19 starts again.
  for (const int packet : {0, 2, 16, 17, 18}) stream.payloads[packet][0] &= ~0x08;
  stream.payloads.erase(stream.payloads.begin() + 17);
  Runs expected;
  for (int i = 1; i <= 16; ++i) expected.emplace_back(i, frame_size);
  expected.emplace_back(19, frame_size);
  EXPECT_EQ(runs_of(decode(stream), 0), expected);
}

TEST(FrameLayer, HalfRateHalvesSizesAndTrims) {
  zwmad_initdsc descriptor = descriptor_of(Coding::pro, 1, 16, 0);
  descriptor.sample_rate = 96000;
  // A full-rate frame has 4096 samples here, so the trim takes 13 bits. The 2148 coded are halved
  // to 1074: 1024 that precede the signal and 50 of the signal itself.
  descriptor.full_rate = 0;
  const test::DecodedWma decoded =
      decode(test::v3_stream(descriptor, {frame("1 1 0100001100100 0", {1}), frame("0", {2})}));
  EXPECT_EQ(decoded.sample_rate, 48000);
  EXPECT_EQ(runs_of(decoded, 0), (Runs{{1, 2048 - 50}, {2, 1024}}));
}

TEST(Output, TheMixingMatrixFadesInFromThePreviousFrames) {
  // In eighths, negated: first the identity, then left = right / 2 and right = -left / 4.
  const BitBuilder plain = frame("11 1000 0000 0000 1000 0", {8000, 4000});
  const BitBuilder crossed = frame("11 0000 1100 0010 0000 0", {8000, 4000});
  const Samples samples =
      decode(test::v3_stream(descriptor_of(Coding::pro, 2, 16, 0), {plain, crossed, crossed})).samples;
  ASSERT_EQ(samples.size(), 4U * frame_size);
  // The first frame's output is dropped, as it codes no start trim, so these samples come from the
  // two crossed frames. The fade spans the first 2048; from there on the values stay at 4000 / 2 =
  // 2000 and -8000 / 4 = -2000.
  for (int i = 0; i < 2 * frame_size; i += 111) {
    const double progress = std::min(1.0 * i / frame_size, 1.0);
    EXPECT_NEAR(samples[2 * i], 8000 - 6000 * progress, 1.2);
    EXPECT_NEAR(samples[2 * i + 1], 4000 - 6000 * progress, 1.2);
  }

  const BitBuilder by_default = frame("10 0", {100, 300, 999, 4, 5, 6});
  const Samples surround =
      decode(test::v3_stream(descriptor_of(Coding::pro, 6, 16, 0), {by_default, by_default})).samples;
  // The default matrix replaces the centre by the mean of left and right, (100 + 300) / 2, so the
  // coded 999 leaves no trace.
  EXPECT_EQ(Samples(surround.end() - 6, surround.end()), (Samples{100, 300, 200, 4, 5, 6}));
}

TEST(Output, ConvertsLayoutAndWidth) {
  // An output count or width of 0 keeps the stream's own. Going from 24 to 16 bits drops the low
  // byte and rounds down, so -1 stays -1. Mono goes to both stereo channels at full level, but
  // stereo to mono takes the mean.
  const struct {
    int bits;
    std::initializer_list<int> decoded;
    uint32_t out_channels;
    uint32_t out_bytes;
    Samples expected;
  } cases[] = {
      {16, {40000, -40000, 1, 2, 3, 4, 5, 6}, 0, 0, {32767, -32768, 1, 2, 3, 4, 5, 6}},
      {24, {1 << 23, -(1 << 23) - 1, -5}, 0, 0, {(1 << 23) - 1, -(1 << 23), -5}},
      {24, {0x1234FF, -1}, 2, 2, {0x1234, -1}},
      {16, {0x1234, -1}, 0, 3, {0x123400, -0x100}},
      {24, {-0x123456}, 2, 0, {-0x123456, -0x123456}},
      {16, {1000, 3000}, 1, 0, {2000}},
      // 0.324 and 0.277 of 2 / 2.2, and the LFE's 0.2 / 2.2; then 0.170 in place of 0.277.
      {16, {10000, 0, 0, 1000, 2000, 0}, 2, 0, {2945 + 90 + 503, 90 + 309}},
  };
  for (const auto& [bits, decoded, out_channels, out_bytes, expected] : cases) {
    zwmad_initdsc descriptor = descriptor_of(Coding::lossless, std::ssize(decoded), bits, 0);
    descriptor.out_channels = out_channels;
    descriptor.out_bytes = out_bytes;
    const test::DecodedWma output = decode(test::v3_stream(descriptor, {frame("0", decoded)}));
    ASSERT_EQ(output.channels, std::ssize(expected));
    for (int c = 0; c < output.channels; ++c)
      EXPECT_EQ(runs_of(output, c), (Runs{{expected[c], frame_size}}));
  }
}

TEST(Output, AnUpmixHasRoomForAFrameAndAHalf) {
  zwmad_initdsc descriptor = descriptor_of(Coding::pro, 1, 24, 4 << 3);
  descriptor.out_channels = 2;
  // No start trim, and a last subframe of 128.
  const BitBuilder bits = frame("1 100 101 110 111  1 1 000000000000 0", {9, 9, 9, 9, 9});
  // The coded start trim of 0 keeps the 1024 zeros before the signal, so one frame yields 1024 +
  // 2048 - 64 = 3008 samples per channel, close to the limit of 3072.
  EXPECT_EQ(runs_of(decode(test::v3_stream(descriptor, {bits})), 1), (Runs{{0, 1024}, {9, frame_size - 64}}));
}

TEST(Output, PlanarSlotsGetOneChannelEach) {
  zwmad_initdsc descriptor = descriptor_of(Coding::lossless, 2, 16, 0);
  descriptor.interleaved = 0;
  const test::WmaStream stream = test::v3_stream(descriptor, {frame("0", {3, -4})});
  std::vector<int16_t> left(frame_size);
  std::vector<int16_t> right(frame_size);
  zcmn_pcm_buf pcm = {.data = {left.data()}};
  // The second slot is still null, so the call is refused. Each decode builds a new decoder, so
  // the next call starts again from the first packet.
  EXPECT_EQ(decode(stream, &pcm).result, ZWMAD_BAD_ARGUMENT);
  pcm.data[1] = right.data();
  ASSERT_EQ(decode(stream, &pcm).result, ZWMAD_OK);
  EXPECT_EQ(std::tuple(pcm.samples[0], pcm.samples[1], pcm.interleaved), std::tuple(2048U, 2048U, 0));
  EXPECT_EQ(left, std::vector<int16_t>(frame_size, 3));
  EXPECT_EQ(right, std::vector<int16_t>(frame_size, -4));
}

TEST(Downmix, PansByAngleAndKeepsTheLfeApart) {
  // Gains are listed by output channel, then by input channel in the order of the mask bits. In
  // the first case the left row adds up to 0.324 + 0.229 + 0.277 + 0.170 = 1, and the right row
  // swaps each pair of sides.
  const std::tuple<ChannelLayout, ChannelLayout, std::vector<double>> cases[] = {
      {{5, 0x37}, stereo_layout, {0.324, 0, 0.229, 0.277, 0.170, 0, 0.324, 0.229, 0.170, 0.277}},
      {{3, 0x7}, mono_layout, {0.333, 0.333, 0.333}},
      {stereo_layout, {4, 0x1B}, {1, 0, 0, 1, 0, 0, 0, 0}},
      {{3, 0x38}, {2, 0xC}, {0, 0.5, 0.5, 1, 0, 0}},
      {{2, 0xC}, mono_layout, {1 / 1.2, 0.2 / 1.2}},
      {{5, 0x607}, {5, 0x37}, {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
  };
  DownmixMatrix matrix;
  for (const auto& [from, to, gains] : cases) {
    ASSERT_EQ(zwmad_init_ch_dnmix(matrix, from, to), Status::ok);
    for (size_t i = 0; i < gains.size(); ++i) {
      EXPECT_NEAR(matrix.gains[i / from.count][i % from.count] * 0x1p-23, gains[i], 1e-6)
          << from.mask << " " << i;
    }
  }
  // Three channels with two mask bits are a bad argument, whereas an empty mask, 0x801 and an LFE
  // alone are reported as unsupported.
  EXPECT_EQ(zwmad_init_ch_dnmix(matrix, {3, 0x3}, mono_layout), Status::bad_argument);
  for (const ChannelLayout odd : {ChannelLayout{2, 0}, {2, 0x801}, {1, lfe_speaker}}) {
    EXPECT_EQ(zwmad_init_ch_dnmix(matrix, odd, mono_layout), Status::unsupported);
  }
}

}  // namespace
}  // namespace vemo::wma
