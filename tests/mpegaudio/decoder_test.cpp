// The decoder's interface: results, status, the bit reservoir, output formats.

#include <array>

#include "decoding.h"
#include "support/byte_builder.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

using Status = std::array<uint32_t, 6>;

// The cast compiles only while the status is exactly six 32-bit words, and the expected values
// follow the order of its fields.
Status status_of(const Mp3Decoder& decoder) { return std::bit_cast<Status>(decoder.status); }

// A granule of long blocks without scale factors. Its pairs use table 1.
struct Granule {
  BitBuilder lines;
  int big_values = 0;
  // The two-bit block type to write with the switching flag, or -1 to leave that flag clear. Zero
  // is written as it is, although a switched block may not have that type.
  int switched_block_type = -1;
};

// MPEG-1 layer III, mono, 48 kHz, 32 kbit/s.
constexpr uint32_t frame_size = 96;
// The header takes 4 bytes and the mono side information 17, which leaves 75 for main data.
constexpr int main_data_size = frame_size - 21;

// The main data goes right behind the side information whatever main_data_begin says, so a frame
// can claim bytes that were not sent. Bits beyond the frame's end are cut off by the resize, and a
// short frame is padded with zeros. The defaults give a valid silent frame.
ByteVector frame(int main_data_begin = 0, const std::array<Granule, 2>& granules = {}) {
  BitBuilder bits;
  bits.put(0xFFFB14C0, 32).put(main_data_begin, 9).put(0, 9);
  for (const Granule& granule : granules) {
    // The length field is taken from the bits actually present, while big_values is free to claim
    // more. A zero in the last four bits means scale factors of no length.
    bits.put(std::ssize(granule.lines), 12).put(granule.big_values, 9).put(200, 8).put(0, 4);
    if (granule.switched_block_type < 0) {
      bits.flag(false).put(1, 5).put(1, 5).put(1, 5).put(0, 7);
    } else {
      // One bit for the mixed flag, ten for two tables and nine for the gains. Both branches write
      // 23 bits, so a granule takes 59 and the side information 18 + 2 * 59 = 136 bits, or 17
      // bytes.
      bits.flag(true).put(granule.switched_block_type, 2).put(0, 20);
    }
    bits.put(0, 3);
  }
  ByteVector bytes = bits.append(granules[0].lines).append(granules[1].lines).bytes();
  bytes.resize(frame_size);
  return bytes;
}

ByteVector with_header(uint32_t header, size_t size = 2000) {
  return ByteBuilder().u32be(header).fill(size - 4);
}

TEST(Decoder, CreateChecksTheModuleTheConfigurationAndMemory) {
  const auto create = [](zmp123d_cfg config) {
    // Starts at a nonzero value, so that create has to store its result on success too.
    int32_t error = 1;
    const Scoped<zmp123d_ctx, zmp123d_delete> decoder(zmp123d_create(&config, &error));
    EXPECT_EQ(decoder != nullptr, error == ZMP123D_OK);
    return error;
  };
  // Nothing clears the module's flag, so only a process in which this test is the first can see it clear.
  if (testing::UnitTest::GetInstance()->test_to_run_count() == 1) {
    EXPECT_EQ(create({1, 0, 2, 0}), ZMP123D_NOT_INITIALISED);
  }
  zmp123_init();
  zmp123_deinit();
  // The earlier deinit does not undo the initialisation, so create still succeeds.
  EXPECT_EQ(create({1, 0, 2, 0}), ZMP123D_OK);
  EXPECT_EQ(create({1, 0, 2, 1}), ZMP123D_UNSUPPORTED);
  EXPECT_EQ(create({1, 3, 2, 0}), ZMP123D_UNSUPPORTED);
  EXPECT_EQ(create({1, 0, 3, 0}), ZMP123D_UNSUPPORTED);
  EXPECT_EQ(zmp123d_decode(nullptr, nullptr, nullptr, nullptr), ZMP123D_BAD_HANDLE);

  // Decoding adds no allocation to those of create.
  const int allocations = fail_each_allocation([&] { EXPECT_GE(create({}), ZMP123D_NO_MEMORY); });
  EXPECT_EQ(fail_each_allocation([&] { Mp3Decoder().decode(frame()); }), allocations);
}

TEST(Decoder, RefusesBadFramesWithTheirStatus) {
  const auto cut = [](size_t size) { return with_header(0xFFFB14C0, size); };
  // Refused headers leave the frame size in the second word and zeros in the rest, though the
  // inputs are 2 or 2000 bytes long.
  const Status bad_header = {0, frame_size};
  const struct {
    const char* what;
    ByteVector frame;
    int result;
    Status status;
  } cases[] = {
      {"no input", {}, ZMP123D_BAD_FRAME, {1, frame_size, 0, 1, 16, 48000}},
      {"half a header", {0xFF, 0xFB}, ZMP123D_BAD_FRAME, bad_header},
      {"one byte short", cut(frame_size - 1), ZMP123D_BAD_FRAME, {}},
      {"no sync", with_header(0xFEFB14C0), ZMP123D_BAD_FRAME, bad_header},
      {"free format", with_header(0xFFFB04C0), ZMP123D_BAD_FRAME, bad_header},
      {"another layer", with_header(0xFFFD14C0), ZMP123D_BAD_FRAME, bad_header},
      {"another version", with_header(0xFFF314C0), ZMP123D_BAD_FRAME, bad_header},
      {"289 pairs", frame(0, {{{{}, 289}}}), ZMP123D_BAD_SIDE_INFO, {}},
      {"288 pairs", frame(0, {{{{}, 288}}}), ZMP123D_OK, {1, frame_size, 1, 1, 16, 48000}},
      {"switched to the normal window", frame(0, {{{{}, 0, 0}}}), ZMP123D_BAD_SIDE_INFO, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    Mp3Decoder decoder;
    // A good frame first fills the status, so the test can tell what a refusal clears from what it
    // leaves. With no input the earlier frame's format is still there.
    ASSERT_EQ(decoder.decode(frame()), ZMP123D_OK);
    // A reset does not free the decoder for another kind of stream: the headers of another layer
    // and version are valid in themselves, yet are refused after it.
    decoder.reset();
    EXPECT_EQ(decoder.decode(test.frame), test.result);
    EXPECT_EQ(status_of(decoder), test.status);
  }

  // These use fresh decoders, so the refusal is due to the frame itself and not to an earlier
  // stream.
  EXPECT_EQ(Mp3Decoder().decode(with_header(0xFFE514C0)), ZMP123D_BAD_FRAME) << "MPEG-2.5 layer II";
  // The frame is 32 bytes long. Each nibble of 14 allocates 15 bits per sample, so 32 subbands of
  // 12 samples would need 5760 bits where 224 follow the header.
  EXPECT_EQ(Mp3Decoder().decode(ByteBuilder().u32be(0xFFFF14C0).fill(28, 0xEE)), ZMP123D_BAD_FRAME)
      << "layer I that allocates more bits than it has";
}

TEST(Decoder, FramesWithoutTheirMainDataGiveNoPcm) {
  Mp3Decoder decoder;
  const auto has_pcm = [&](const ByteVector& bytes) {
    EXPECT_EQ(decoder.decode(bytes), ZMP123D_OK);
    return decoder.status.has_pcm == 1;
  };
  EXPECT_FALSE(has_pcm(frame(100)));
  EXPECT_EQ(status_of(decoder), (Status{0, frame_size}));
  EXPECT_FALSE(has_pcm(frame(main_data_size + 1)));  // the last byte of the gap
  // The two frames before gave no PCM, but their 75 bytes each were kept, and together they are
  // just the 150 that this one reaches back for.
  EXPECT_TRUE(has_pcm(frame(2 * main_data_size)));
  EXPECT_EQ(decoder.status.frame_count, 2U);

  decoder.reset();
  // A reset empties the reservoir, so reaching back by a single byte is too far.
  EXPECT_FALSE(has_pcm(frame(1)));
  Granule too_long;
  // The bound is inclusive: 601 bits, one more than the 75 bytes hold.
  for (int i = 0; i <= 8 * main_data_size; ++i) too_long.lines.flag(true);
  EXPECT_FALSE(has_pcm(frame(0, {too_long, {}})));
  EXPECT_FALSE(has_pcm(frame(2 * main_data_size)))
      << "the bytes of a frame that is short of data are dropped";
}

TEST(Decoder, AGranuleThatOverdrawsItsBitsDoesNotShiftTheNext) {
  // The first granule claims 4 pairs but has the bits of one, and reads on into the zero pairs of the second.
  const Granule tone = {BitBuilder().put(0b111, 3).put(0b00001, 5), 4};
  Mp3Decoder honest;
  Mp3Decoder overdrawn;
  honest.decode(frame(0, {{{BitBuilder().flag(true), 1}, tone}}));
  overdrawn.decode(frame(0, {{{BitBuilder().flag(true), 4}, tone}}));
  // Rules out that the outputs agree below only because both are silent. The second granule must
  // start one bit into the main data, not where the first stopped reading.
  EXPECT_GT(power_db(honest.samples()), 20);
  EXPECT_EQ(overdrawn.samples(), honest.samples());
}

TEST(Decoder, ResetForgetsTheSignal) {
  const Frames frames = frames_of(encoded_sweep("reset.mp3", "lame --quiet -t $IN $OUT"));
  Mp3Decoder decoder;
  // Eight frames leave the reservoir, the overlap and the filter history filled, so a reset that
  // misses one of them would change the second pass.
  const Samples first_pass = decoder.decode_all({frames.begin(), frames.begin() + 8});
  decoder.reset();
  EXPECT_EQ(decoder.decode_all({frames.begin(), frames.begin() + 8}), first_pass);
}

// What a configuration should make of the stream's own interleaved 16-bit samples.
std::array<Samples, 3> expected_slots(const Samples& source, int stream_channels, const zmp123d_cfg& config) {
  const int shift = config.sample_bytes == 1 ? 8 : 0;
  std::array<Samples, 3> slots;
  for (size_t i = 0; i < source.size(); i += stream_channels) {
    const int32_t left = source[i] >> shift;
    // In mono this is the same sample as the left one, so a mono stream fills both output
    // channels.
    const int32_t right = source[i + stream_channels - 1] >> shift;
    // Samples are narrowed before they are mixed. For 8-bit output, 255 and 511 become 0 and 1 and
    // mix to 0; mixing first would give 383 and then 1.
    slots[config.interleaved ? 0 : 1].push_back(config.channels == 1 ? (left + right) >> 1 : left);
    if (config.channels == 2) slots[config.interleaved ? 0 : 2].push_back(right);
  }
  return slots;
}

void expect_every_format(const Frames& frames) {
  // The default configuration keeps the stream's own channels, so its output can serve as the
  // source for the other formats.
  Mp3Decoder plain;
  plain.decode_all(frames);
  ASSERT_GT(power_db(plain.samples()), 30);
  for (uint32_t bits = 0; bits < 8; ++bits) {
    SCOPED_TRACE(bits);
    // Bit 0 selects interleaving, bit 1 the channels and bit 2 the sample size: 6 means separate
    // slots, two channels and 16 bits.
    const zmp123d_cfg config = {bits & 1, 1 + (bits >> 1 & 1), 1 + (bits >> 2), 0};
    Mp3Decoder decoder(config);
    decoder.decode_all(frames);
    EXPECT_EQ(decoder.status.channels, config.channels);
    EXPECT_EQ(decoder.status.bits, 8 * config.sample_bytes);
    auto expected = expected_slots(plain.samples(), plain.pcm.channels, config);
    if (expected[2].empty()) expected[2].resize(expected[1].size());  // counted, but not written
    // Only the last frame is compared, but the earlier ones had to be decoded for its reservoir
    // and filter history. An unwritten slot reads as zeros because the decoder's buffers start out
    // cleared.
    for (int slot = 0; slot < 3; ++slot) {
      EXPECT_EQ(decoder.samples(slot), expected[slot]);
      EXPECT_EQ(decoder.pcm.samples[slot], expected[slot].size());
    }
  }
}

TEST(Decoder, EveryOutputFormatCarriesTheSameSamples) {
  REQUIRE_VECTORS();
  for (const std::string file : {"l1-fl4.mp1", "l1-fl8.mp1", "l2-fl13.mp2", "l2-fl10.mp2", "l3-compl.mp3",
                                 "l3-hecommon.mp3", "l3-mpeg2-compl24.mp3", "l3-mpeg2-test46.mp3"}) {
    SCOPED_TRACE(file);
    Frames frames = frames_of(vector_path("mpegaudio/" + file));
    frames.resize(12);
    expect_every_format(frames);
  }
}

}  // namespace
}  // namespace vemo::test
