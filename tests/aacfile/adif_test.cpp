/*
 * Tests reading of ADIF files, which have one header and then raw blocks with no lengths between
 * them, so a block's end is found only by parsing it. Most tests build a file from a header and
 * known blocks, open it with AacReader and expect the same blocks back with the right times, in
 * order or after a seek. One compares a real file with the same audio in ADTS form. The BlockSizer
 * tests call the sizing routines directly and set their results beside those of the full decoder
 * where the two may differ.
 */
#include "aacfile/block_sizer.h"
#include "reader.h"
#include "support/aac_blocks.h"

namespace vemo::test {
namespace {

using aac::ElementId;
using namespace aacfile;

ByteVector adif_file(const Blocks& blocks) {
  ByteBuilder file;
  file.append(adif_header(44100, 64'000));
  for (const ByteVector& block : blocks) file.append(block);
  return file;
}

// Block i is given i as its line value, so a test can tell from the bytes which block it received.
Blocks numbered_blocks(int count) {
  Blocks blocks;
  for (int i = 0; i < count; ++i) blocks.push_back(BlockBuilder().sce({.lines = {i}}).end());
  return blocks;
}

// The callback writes a single 0 bit as the prediction data. The decoder accepts such a channel
// but the sizer does not, which the seek and sizer tests rely on.
const ChannelSpec predicted = {.prediction = [](BitBuilder& bits) { bits.flag(false); }};

TEST(Adif, ARealFileHasTheBlocksOfItsAdtsTwin) {
  REQUIRE_VECTORS();
  const ByteVector file = read_file(vector_path("aac/adif-stereo.aac"));
  AacReader reader(file);
  const zaacfd_info& info = reader.info;
  EXPECT_EQ(std::tuple(info.stream_type, info.sample_rate, info.channels, info.bytes_per_second, info.is_vbr),
            std::tuple(0, 44100, 1, 11'000, 0));
  // The duration is an estimate from the byte rate, without the 17 bytes that precede the audio.
  // The block times checked below are counted from the blocks instead, so the two need not agree.
  EXPECT_EQ(info.duration, (std::ssize(file) - 17) * 10'000'000LL / 11'000);
  const Blocks blocks = reader.read_all();
  EXPECT_EQ(blocks.size(), 332U);
  EXPECT_TRUE(blocks == read_adts(vector_path("aac/adif-stereo-as-adts.aac")).blocks);
  EXPECT_EQ(reader.end, 332 * block_ticks);
}

TEST(Adif, DeliversLongBlocks) {
  const Blocks blocks =
      read_adts(
          encoded_aac(
              "-t 1 -ac 6 -af 'pan=5.1|c0=c0|c1=c1|c2=c0|c3=c1|c4=c0|c5=c1' -aac_ms 0 -aac_is 0 -b:a 1200k"))
          .blocks;
  // Makes sure the encoder really produced a block above 2,048 bytes; without one the comparison
  // below would not exercise long blocks.
  ASSERT_GT(std::ranges::max(blocks, {}, &ByteVector::size).size(), 2048U);
  EXPECT_TRUE(AacReader(adif_file(blocks)).read_all() == blocks);
}

// A short buffer still yields the block's length and times, and the reader moves on: the next read
// gives block 1, not block 0 again.
TEST(Adif, ABlockLongerThanTheBufferIsPassedOverUnwritten) {
  const Blocks blocks = numbered_blocks(2);
  AacReader reader(adif_file(blocks));
  const auto size = static_cast<uint32_t>(blocks[0].size());
  EXPECT_EQ(reader.read_into(size - 1), ZAACFD_INVALID);
  EXPECT_EQ(std::tuple(reader.length, reader.start, reader.end), std::tuple(size, 0, block_ticks));
  EXPECT_EQ(reader.read_into(static_cast<uint32_t>(blocks[1].size())), ZAACFD_OK);
  reader.block.resize(reader.length);
  EXPECT_EQ(reader.block, blocks[1]);
}

TEST(Adif, TheLastProgramOfTheHeaderDescribesTheStream) {
  // A constant-rate header gives each program a buffer fullness of its own.
  constexpr uint32_t fullness_bits = 20;
  const auto file_with = [](uint32_t rate_index, bool is_vbr) {
    const auto fullness = [&](BitBuilder& bits) {
      if (!is_vbr) bits.put(0x12345, fullness_bits);
    };
    BitBuilder header;
    header.put(big_endian(bytes_of("ADIF")), 32)
        .flag(true)
        .put(-1, 64)
        .put(-1, 8 + 2)
        .flag(is_vbr)
        .put(0, 23)
        .put(1, 4);
    fullness(header);
    put_program_config(header, {.sample_rate = 8000, .comment_length = 255});
    fullness(header);
    // The second program is written by hand: profile 3, the given rate and two front elements,
    // which make the 2 channels expected below. The first says 8,000 Hz, so a reader that used it
    // would fail.
    header.put(0, 4).put(3, 2).put(rate_index, 4).put(2, 4).put(0, 20 + 10).align().put(0, 8);
    return ByteBuilder().append(header.bytes()).append(numbered_blocks(1)[0]);
  };
  for (const bool is_vbr : {true, false}) {
    SCOPED_TRACE(is_vbr ? "variable rate" : "constant rate");
    AacReader reader(file_with(4, is_vbr));
    const zaacfd_info& info = reader.info;
    EXPECT_EQ(std::tuple(info.sample_rate, info.channels, info.is_vbr, info.duration),
              std::tuple(44100, 2, is_vbr ? 1 : 0, 0));
    uint8_t config[2] = {};
    zaacfd_get_fmt(reader.handle.get(), config, 2, nullptr);
    // 0x2210 is 00100 0100 0010 000 in bits: object type 4 (profile 3 plus 1), rate index 4 and 2
    // channels.
    EXPECT_EQ(load_be<uint16_t>(config), 0x2210);
    ASSERT_EQ(reader.query(), ZAACFD_OK);
    EXPECT_EQ(reader.length, numbered_blocks(1)[0].size());
    EXPECT_EQ(reader.read_all(), numbered_blocks(1));
    EXPECT_EQ(AacReader(file_with(12, is_vbr)).error, ZAACFD_INVALID);
  }
}

TEST(Adif, SeeksBlockByBlock) {
  Blocks blocks = numbered_blocks(20);
  AacReader reader(adif_file(blocks));
  for (const int number : {5, 12, 13, 2, 0, 19}) {
    // A seek lands on the first block that starts at or after the target. For block 5 the target
    // is 1,159,995, inside block 4, and 1,160,995 is reached. The numbers go forwards and
    // backwards to cover both directions.
    ASSERT_EQ(reader.seek(number * block_ticks - 1000), ZAACFD_OK);
    ASSERT_EQ(reader.read(), ZAACFD_OK);
    EXPECT_EQ(reader.block, blocks[number]);
    EXPECT_EQ(std::tuple(reader.reached, reader.start),
              std::tuple(number * block_ticks, number * block_ticks));
  }
  EXPECT_EQ(reader.seek(20 * block_ticks), ZAACFD_END);

  // The sizer cannot get past block 10, so a seek to 15 fails. It leaves the reader at time 0,
  // from where blocks 0 to 9 can still be read.
  blocks[10] = BlockBuilder().sce(predicted).end();
  AacReader with_prediction(adif_file(blocks));
  EXPECT_EQ(with_prediction.seek(15 * block_ticks), ZAACFD_FAILED);
  EXPECT_EQ(with_prediction.reached, 0);
  EXPECT_EQ(with_prediction.read_all(), numbered_blocks(10));
}

TEST(BlockSizer, DiffersFromTheDecoderOnlyWhereItMust) {
  const ProgramSpec main_profile = {.profile = 0, .sample_rate = 8000, .front = {{ElementId::sce, 0}}};
  const struct {
    const char* name;
    ByteVector block;
    // The result expected of the sizer; `decoded` is that of the decoder for the same bytes. A
    // length is reported only when sizing succeeds, and is 0 otherwise.
    int sized;
    int decoded;
  } cases[] = {
      {"prediction", BlockBuilder().sce(predicted).end(), ZAAC_UNSUPPORTED, ZAAC_OK},
      {"a foreign program", BlockBuilder().pce(main_profile).sce().end(), ZAAC_OK, ZAAC_MALFORMED},
      {"SBR", BlockBuilder().sce().fill(14, 30).end(), ZAAC_OK, ZAAC_OK},
      {"SBR first", BlockBuilder().fill(13, 30).sce().end(), ZAAC_MALFORMED, ZAAC_MALFORMED},
      {"cut in a layout with too many bands", {0x00, 0x00, 0x1E}, ZAAC_TRUNCATED, ZAAC_MALFORMED},
  };
  for (const auto& [name, block, sized, decoded] : cases) {
    const zcmn_bs_buf input = input_of(block);
    uint32_t length = 0;
    EXPECT_EQ(zaacfd_zaacd_pre(44100, &input, &length), sized) << name;
    EXPECT_EQ(length, sized == ZAAC_OK ? block.size() : 0) << name;
    EXPECT_EQ(AacDecoder().decode(block), decoded) << name;
  }
}

TEST(BlockSizer, ItsChannelRoutinesRefusePrediction) {
  BitBuilder stream;
  put_channel(stream, predicted);
  aac::Channel channel{};
  BitCursor bits(stream.bytes());
  EXPECT_EQ(zaacfd_zaacd_vld_ics(bits, 4, false, channel), ZAAC_UNSUPPORTED);
  // Skips the 8-bit gain that opens a channel, since the second routine starts at the layout
  // information behind it.
  bits.seek(8);
  EXPECT_EQ(zaacfd_zaacd_ics_info(bits, channel.stream.layout), ZAAC_UNSUPPORTED);
}

}  // namespace
}  // namespace vemo::test
