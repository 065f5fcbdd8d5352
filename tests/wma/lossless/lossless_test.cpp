// Lossless streams: real files against ffmpeg, and round trips for the syntax that those leave out.
#include "encoder.h"

namespace vemo::test {
namespace {

struct RealFile {
  const char* path;  // in the vectors
  size_t frames;
};

// Where a file is cut, ffmpeg gives one frame more, which it decodes in part from bits that the file does not
// hold; the frames here are those whose bits are all there.
constexpr RealFile real_files[] = {{"wmapro/lossless-44k-16bit.wma", 44975},
                                   {"wmapro/lossless-44k-16bit-music-cut.wma", 428032},
                                   {"wmapro/lossless-44k-16bit-one-coded-channel.wma", 156556},
                                   {"wmapro/lossless-44k-24bit-raw-tiles.wma", 10143},
                                   {"wmapro/lossless-48k-24bit-zero-bits-cut.wma", 16384},
                                   {"wmapro/lossless-48k-24bit-quiet.wma", 92160},
                                   {"wild/wma-lossless-one-packet.wma", 26624},
                                   {"wild/wma-lossless-picture.wma", 16384}};

std::string path_of(const std::string& name) { return vector_path("wmapro/lossless-" + name + ".wma"); }

TEST(Lossless, RealFilesEqualFfmpeg) {
  REQUIRE_VECTORS();
  for (const RealFile& file : real_files) {
    SCOPED_TRACE(file.path);
    const std::string path = vector_path(file.path);
    const DecodedWma decoded = decode_wma(read_wma(path));
    const Samples reference = ffmpeg_pcm(path, decoded.bits);
    EXPECT_EQ(decoded.result, ZWMAD_OK);
    EXPECT_EQ(decoded.log, "");
    EXPECT_EQ(decoded.frames(), file.frames);
    // The reference may be longer, but a shorter one would leave decoded samples with nothing to
    // be compared with.
    EXPECT_GE(reference.size(), decoded.samples.size());
    EXPECT_EQ(difference(decoded.samples, reference).peak, 0);
  }
}

TEST(Lossless, RealFilesResumeAtAnyByte) {
  REQUIRE_VECTORS();
  for (const char* name : {"44k-16bit", "44k-24bit-raw-tiles"})
    expect_same_in_pieces(read_wma(path_of(name)));
}

TEST(Lossless, AfterAResetOutputResumesAtAFlaggedPacket) {
  REQUIRE_VECTORS();
  WmaStream stream = read_wma(path_of("44k-16bit-music-cut"));
  stream.payloads.resize(12);
  // One decoder serves both passes, so anything the reset left behind from the first would show in
  // the second.
  const WmaDecoder decoder(zwmad_create(&stream.descriptor, nullptr));
  const Samples whole = decode_wma(decoder.get(), stream.payloads).samples;
  ASSERT_EQ(zwmad_reset(decoder.get()), ZWMAD_OK);
  // The first packet is left out, so the decoder starts amid the stream and has to wait for a
  // packet where it can begin.
  const DecodedWma tail = decode_wma(decoder.get(), std::span(stream.payloads).subspan(1));
  EXPECT_EQ(tail.log, "");
  // How much is lost is not fixed. The bounds ask that some of the output is missing but more than
  // half is there, and the comparison is then aligned at the end.
  ASSERT_GT(tail.samples.size(), whole.size() / 2);
  ASSERT_LT(tail.samples.size(), whole.size());
  EXPECT_TRUE(std::ranges::equal(tail.samples, SampleSpan(whole).last(tail.samples.size())));
}

// Lossless, frames of 512 samples in up to sixteen tiles, LPC syntax.
constexpr uint32_t options = 0x127;
constexpr int frame_size = 512;
constexpr int smallest_tile = 32;

using Frame = std::vector<Tile>;

// Writes the sizes of the tiles, which must add up to frame_size.
BitBuilder frame_header(const Frame& frame) {
  BitBuilder bits;
  bits.flag(true);  // the channels are cut alike
  int left = frame_size;
  for (const Tile& tile : frame) {
    // A size goes out in units of 32, less one: 352 becomes 10 and 512 becomes 15. Once only 32
    // samples are left, no other size fits and nothing is sent, so {480, 32} sends just 14.
    if (left > smallest_tile) bits.put(tile.size / smallest_tile - 1, 4);
    left -= tile.size;
  }
  return bits.flag(false);  // no trim
}

struct RoundTrip {
  const char* name;
  int channels;
  int bits;
  Tools tools;
  // Each frame adds up to 512. The very first tile resets, since a predicted tile needs filters to
  // go on with. Later frames put a raw tile before a predicted one, and a reset after a tile that
  // still used the old filters.
  std::vector<Frame> frames = {{{256, true}, {96}, {160}},
                               {{32}, {352}, {32}, {64}, {32}},
                               {{128, false, true}, {384}},
                               {{64}, {448, true}},
                               {{480}, {32}}};
  uint32_t format_tag = ZCMN_FORMAT_WMA_LOSSLESS;
};

// The samples are what the decoder must give, which a quantiser step or zero bits make differ from
// the test signal.
struct Encoded {
  WmaStream stream;
  Samples samples;
};

Encoded encode(const RoundTrip& trip) {
  const Planes signal = test_signal(trip.channels, frame_size * trip.frames.size(), trip.bits);
  TileEncoder encoder(trip.tools, trip.channels, trip.bits);
  std::vector<BitBuilder> frames;
  Samples samples;
  for (const Frame& frame : trip.frames) {
    frames.push_back(frame_header(frame));
    for (const Tile& tile : frame) {
      // The position per channel follows from what was collected so far: 512 interleaved samples
      // of two channels put the next tile at 256.
      const size_t start = samples.size() / trip.channels;
      Planes planes;
      // Each tile gets its own copy, because put() changes the planes to the decoder's output, and
      // that is what is collected below. The encoder carries its filters from tile to tile, so the
      // tiles must go through it in stream order.
      for (const Samples& plane : signal) planes.emplace_back(&plane[start], &plane[start] + tile.size);
      encoder.put(frames.back(), tile, planes);
      std::ranges::copy(interleaved(planes), std::back_inserter(samples));
    }
  }
  return {packed_stream(wma_descriptor(trip.format_tag, trip.channels, trip.bits, options), frames), samples};
}

// The sizes are compared apart from the peak, so that missing samples are reported as such.
void expect_round_trip(const Encoded& encoded) {
  const DecodedWma decoded = decode_wma(encoded.stream);
  EXPECT_EQ(decoded.result, ZWMAD_OK);
  EXPECT_EQ(decoded.log, "");
  EXPECT_EQ(decoded.samples.size(), encoded.samples.size());
  EXPECT_EQ(difference(decoded.samples, encoded.samples).peak, 0);
  expect_same_in_pieces(encoded.stream);
}

// ffmpeg vouches for the encoder here.
TEST(Lossless, RoundTripsThatFfmpegConfirms) {
  // AC coefficients are in Q8: {256} takes the previous sample whole, while 200 + 30 + 10 + 1 =
  // 241 stays a little below one. In the last trip the second channel drops out for one tile and
  // must then be coded again from the state it was left with.
  const RoundTrip trips[] = {
      {"four filters", 1, 16, {.filters = {{256, 12}, {8, 10}, {24, 11}, {16, 12}}}},
      {"fixed stages", 2, 16, {.ac_coefs = {200, 30, 10, 1}, .decorrelate = true, .step = 3}},
      {"three channels", 3, 16, {.ac_coefs = {256}, .multi_channel = {6, 9}, .zero_bits = 2}},
      {"eight wide channels", 8, 24, {.ac_coefs = {250, 2}, .multi_channel = {8, 10}}},
      {"an uncoded channel",
       2,
       16,
       {.multi_channel = {2, 12}},
       {{{256, true}, {256, false, false, 1}}, {{512}}}},
  };
  for (const RoundTrip& trip : trips) {
    SCOPED_TRACE(trip.name);
    const Encoded encoded = encode(trip);
    expect_round_trip(encoded);
    // The reference is held against the encoder's samples and not the decoder's, so an error
    // shared by encoder and decoder would still show.
    const Samples reference = ffmpeg_pcm(saved("lossless.wav", as_wav(encoded.stream)), trip.bits);
    EXPECT_EQ(reference.size(), encoded.samples.size());
    EXPECT_EQ(difference(reference, encoded.samples).peak, 0);
  }
}

TEST(Lossless, RoundTripsOfTheOtherTools) {
  // Step 128 is the largest that is accepted, as step 129 is refused in the test of corrupt tiles.
  // The last trip resets in a raw tile and predicts in the tile after it, so the filters must be
  // set up although the first tile does not need them for its samples.
  const RoundTrip trips[] = {
      {"transients", 2, 16, {.filters = {{32, 12}, {8, 10}}, .transients = true}},
      {"wide transients", 2, 24, {.ac_coefs = {256}, .mean_shift = 7, .transients = true}},
      {"short LPC behind a step", 2, 16, {.decorrelate = true, .step = 128, .lpc_order = 7}},
      {"long LPC", 1, 16, {.mean_shift = 0, .lpc_order = 32}},
      {"sent coefficients",
       3,
       16,
       {.filters = {{24, 12}, {16, 6}}, .decorrelate = true, .multi_channel = {4, 9}, .send_coefs = true}},
      {"the longest header",
       8,
       24,
       {.filters = {{256, 12}}, .multi_channel = {8, 12}, .send_coefs = true},
       {{{512, true}}}},
      {"the Pro tag, and a raw reset tile", 2, 16, {}, {{{64, true, true}, {448}}}, ZCMN_FORMAT_WMA_PRO},
  };
  for (const RoundTrip& trip : trips) {
    SCOPED_TRACE(trip.name);
    expect_round_trip(encode(trip));
  }
}

// A bad tile goes into one packet and a sound one into the next. The log must hold exactly one
// complaint, and the output exactly the sound tile.
TEST(Lossless, ACorruptTileCostsOnlyItsPacket) {
  // The texts differ by a word or two and the log is compared whole, so a refusal by a check with
  // another text fails the test.
  const std::string usual = "We encountered a bit stream corruption!";
  const std::string structure = "We encountered bit stream corruption!";
  const std::string filter = "encountered bit stream corruption!";
  // A valid beginning for the cases that fail later: a reset tile without arithmetic coding or
  // fixed tools, then one filter of order 8 with shift 0.
  const std::string cascade = "1 0 000 0 000 0000000 0000 ";
  // Counts are sent less one, some in units. The AC order 0100 is 4 + 1 = 5, the same digits give
  // the multi-channel filter 2 * (4 + 1) = 10, and 0100000 gives a cascade filter 8 * (32 + 1) =
  // 264.
  const std::pair<std::string, std::string> tiles[] = {
      {"0 0 1 0 0", structure},                            // predicted, before any reset tile
      {"1 1", usual},                                      // arithmetic coding
      {"1 0 100 0100", usual},                             // AC filter: order 5
      {"1 0 100 0000 1101", usual},                        // ... shift 13
      {"1 0 001 0100", usual},                             // multi-channel filter: order 10
      {"1 0 001 0000 1101", usual},                        // ... shift 13
      {"1 0 001 0000 0100 1 101", structure},              // ... more fraction bits than the shift
      {"1 0 000 0 100", structure},                        // five filters
      {"1 0 000 0 000 0100000", filter},                   // order 264
      {"1 0 000 0 000 0000000 1101", filter},              // shift 13
      {cascade + "101 10000000", usual},                   // step 129
      {cascade + "101 00000000 0 1 1 00000 1101", usual},  // LPC shift 13
      {"0 1 1 10000", usual},                              // sixteen zero bits
  };
  // The tile resets, so it can be decoded with nothing usable before it.
  const Encoded sound = encode({"", 1, 16, {}, {{{512, true}}}});
  for (const auto& [digits, complaint] : tiles) {
    SCOPED_TRACE(digits);
    BitBuilder frame = frame_header({{512}});
    // The second argument is the number of bits, which is 0 for a space, so the spaces only group
    // the digits.
    for (const char digit : digits) frame.put(digit == '1', digit != ' ');
    WmaStream stream = v3_stream(sound.stream.descriptor, {frame});
    stream.payloads.push_back(sound.stream.payloads[0]);
    const DecodedWma decoded = decode_wma(stream);
    EXPECT_EQ(decoded.log, complaint + "\n");
    EXPECT_TRUE(decoded.samples == sound.samples);
  }
}

TEST(Lossless, ATileMustHoldEveryChannel) {
  BitBuilder frame;
  // Sizes are coded as in frame_header(), 15 for 512 and 7 for 256. Both channels fill the frame,
  // but one does so with a single tile and the other with two, so no tile can span both.
  frame.flag(false).put(0b10, 2).put(15, 4).put(7, 4).put(7, 4).flag(false);  // 512 against 256 and 256
  const DecodedWma decoded =
      decode_wma(v3_stream(wma_descriptor(ZCMN_FORMAT_WMA_LOSSLESS, 2, 16, options), {frame.put(0b01, 2)}));
  EXPECT_EQ(decoded.log, "We encountered a bit stream corruption!\n");
  EXPECT_TRUE(decoded.samples.empty());
}

}  // namespace
}  // namespace vemo::test
