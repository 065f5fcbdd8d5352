/*
 * Checks the readers and the writer of bit and byte fields against slow or hand-worked results.
 * The random test drives a BitReader and a BitCursor over the same bytes and keeps its own
 * position as the reference. The others pin down what happens at the end of the data, where some
 * calls give zeros and others minus one or a failed state.
 */
#include <random>

#include "common/bit_reader.h"
#include "support/fixtures.h"

namespace vemo::test {
namespace {

// One bit at a time, with zeros beyond the end.
uint32_t plain_bits(Bytes bytes, size_t position, int width) {
  uint32_t value = 0;
  for (size_t i = position; i < position + width; ++i) {
    value = value << 1 | (i / 8 < bytes.size() ? bytes[i / 8] >> (7 - i % 8) & 1 : 0);
  }
  return value;
}

ByteVector random_bytes(std::mt19937& random, size_t count) {
  ByteVector bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

TEST(BitReader, AnyMixOfOperationsAgreesWithReadingBitByBit) {
  std::mt19937 random(1);
  for (int round = 0; round < 2000; ++round) {
    const ByteVector bytes = random_bytes(random, 1 + round % 40);
    BitReader reader(bytes);
    BitCursor cursor(bytes);
    for (size_t position = 0;;) {
      int width = static_cast<int>(random() % 33);
      const uint32_t expected = plain_bits(bytes, position, width);
      const int step = std::min(width, BitCursor::max_width);
      // Works on a copy, so the cursor itself stays put. The upper 25 bits of the word are
      // compared.
      ASSERT_EQ(BitCursor(cursor).word_after(step) >> 7, plain_bits(bytes, position + step, 25));
      ASSERT_EQ(cursor.read_long(width), expected);
      ASSERT_TRUE(random() % 2 || zcmn_bsr_peek(&reader, width) == expected);
      // The cursor has already read past the end here, which the check of overrun() after the loop
      // relies on.
      if (position + width > 8 * bytes.size()) break;
      switch (random() % 6) {
        case 0: zcmn_bsr_skip(&reader, width); break;
        case 1:
          ASSERT_EQ(zcmn_bsr_skip_peek(&reader, width, 32), plain_bits(bytes, position + width, 32));
          break;
        case 2: reader.seek(position + width); break;
        case 3:
          for (int i = 0; i < width; ++i)
            ASSERT_EQ(zcmn_bsr_read1(&reader), plain_bits(bytes, position + i, 1));
          break;
        case 4:
          zcmn_bsr_skip_to_align8(&reader);
          // The step is now the distance to the next byte boundary: from position 13 it is 3. The
          // cursor has already read the old width, so it is taken anew from the reader.
          width = static_cast<int>(-position % 8);
          cursor = reader.cursor();
          break;
        default: ASSERT_EQ(zcmn_bsr_read(&reader, width), expected);
      }
      position += width;
      ASSERT_EQ(reader.position(), static_cast<int32_t>(position));
      ASSERT_EQ(cursor.remaining(), reader.remaining());
    }
    EXPECT_TRUE(cursor.overrun());
  }
}

TEST(BitReader, GivesZerosAcrossTheEndAndThenMinusOne) {
  const uint8_t bytes[] = {0xA5};
  BitReader reader(bytes);
  EXPECT_EQ(reader.read(16), 0xA500U);
  EXPECT_EQ(reader.bits_left, -8);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(reader.read1(), 0U);
  // read1() went on giving zeros, but a wider read that starts beyond the data gives all ones, and
  // after it so does read1().
  EXPECT_EQ(reader.read(3), UINT32_MAX);
  EXPECT_EQ(reader.read1(), UINT32_MAX);
  EXPECT_EQ(reader.field(3), 0U);
  EXPECT_EQ(zcmn_bsr_skip_peek(&reader, 1, 8), 0U);
  EXPECT_EQ(BitReader().read(1), UINT32_MAX);
}

TEST(BitReader, TakesItsOwnersRefill) {
  BitReader reader({}, [](zcmn_bsr* endless, int bytes) {
    // Fresh bytes belong at the top of the cache. The first 28 bits end in mid-byte, so the next
    // read starts with a 2 and runs across a refill.
    endless->cache = 0x12121212U << (32 - 8 * bytes);
    endless->bits_left = 8 * bytes;
    return 0;
  });
  EXPECT_EQ(reader.read(28), 0x1212121U);
  EXPECT_EQ(reader.peek(12), 0x212U);
  EXPECT_EQ(reader.read(32), 0x21212121U);
}

TEST(BitReader, TheLittleEndianTwinStartsAtBitZero) {
  const uint8_t bytes[] = {0xA5, 0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB};
  BitReader reader(bytes, zcmn_bsr_le_flush);
  EXPECT_EQ(zcmn_bsr_le_read(&reader, 4), 5U);
  // Low bits come first: the A left over from the first byte is the lowest digit, and the 7 of
  // 0x87 the highest.
  EXPECT_EQ(zcmn_bsr_le_read(&reader, 32), 0x7654321AU);
  zcmn_bsr_le_skip(&reader, 1);
  zcmn_bsr_le_skip_to_align8(&reader);
  EXPECT_EQ(zcmn_bsr_le_read(&reader, 16), 0xCBA9U);
  EXPECT_EQ(zcmn_bsr_le_read(&reader, 1), UINT32_MAX);
}

TEST(BitWriter, PacksFieldsReportsBytesAndStopsAtTheEnd) {
  static ByteVector completed;
  completed.clear();
  ByteVector buffer(7, 0xFF);
  zcmn_bsw writer;
  zcmn_bsw_init(&writer, buffer.data(), 6, [](zcmn_bsw* self) { completed.push_back(*self->current); });
  EXPECT_EQ(zcmn_bsw_write1(&writer, 3), 0);
  EXPECT_EQ(zcmn_bsw_write(&writer, 0xF1, 2), 0);
  // The bits 1, 01 and 00111 make up 0xA7. Bits of a value above the given width are dropped.
  EXPECT_EQ(zcmn_bsw_write(&writer, 7, 5), 0);
  EXPECT_EQ(zcmn_bsw_write(&writer, 9, 0), 0);
  EXPECT_EQ(zcmn_bsw_write(&writer, 0x12345678, 32), 0);
  // Four of the 12 bits find no room: 0xBC is still written, the D is lost, and the byte behind
  // the buffer's six stays 0xFF.
  EXPECT_EQ(zcmn_bsw_write(&writer, 0xBCD, 12), -1);
  EXPECT_EQ(zcmn_bsw_write1(&writer, 0), -1);
  EXPECT_EQ(completed, (ByteVector{0xA7, 0x12, 0x34, 0x56, 0x78, 0xBC}));
  EXPECT_EQ(buffer, (ByteVector{0xA7, 0x12, 0x34, 0x56, 0x78, 0xBC, 0xFF}));
}

TEST(ByteReader, APartCannotLeaveItsParent) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  ByteReader parent(bytes);
  ByteReader part = parent.take(3);
  EXPECT_EQ(part.u16be(), 0x0102);
  EXPECT_EQ(part.u16le(), 0);
  // Byte 3 is still unread, but the failed read before this leaves the part failed. The parent is
  // not affected.
  EXPECT_EQ(part.u8(), 0);
  EXPECT_FALSE(part.ok());
  EXPECT_EQ(parent.u8(), 4);
  EXPECT_TRUE(parent.ok());
  // Cut to 32 bits this size would be 1, which would fit the one byte left.
  EXPECT_FALSE(parent.take((uint64_t{1} << 32) + 1).ok());
  EXPECT_FALSE(parent.ok());
}

TEST(ByteReader, ReadsTheLeadingDecimalNumberAndStopsAtAnyOtherCharacter) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view text;
    size_t stride;
    int32_t number;
    std::string_view rest;
  } cases[] = {
      {"2024-05-01", 1, 2024, "-05-01"},
      {"x12", 1, 0, "x12"},
      {"", 1, 0, ""},
      {"99999999999/3", 1, INT32_MAX, "/3"},
      {"1\0002\0/\0"sv, 2, 12, "/\0"sv},
      {"4\0002"sv, 2, 42, ""},
  };
  for (const auto& test : cases) {
    ByteReader text(bytes_of(test.text));
    EXPECT_EQ(text.decimal(test.stride), test.number) << test.text;
    EXPECT_EQ(text_of(text.rest()), test.rest) << test.text;
    EXPECT_TRUE(text.ok()) << test.text;
  }
}

}  // namespace
}  // namespace vemo::test
