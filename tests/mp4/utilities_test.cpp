/*
 * Checks the small building blocks of the MP4 code without any file: a list that stores elements
 * in blocks, conversions of byte order and time, and a buffer that reads numbers and bits. The
 * list is filled with even numbers, so that each odd key is a known miss. The conversions and the
 * buffer work on counted bytes, where a wrong position shows up as a wrong value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mp4/conversions.h"
#include "mp4/element_list.h"
#include "mp4/reader/read_buffer.h"

namespace vemo::mp4 {
namespace {

void fill_with_even_numbers(zmp4f_mblk& list, uint64_t count) {
  for (uint64_t value = 0; value < 2 * count; value += 2) ASSERT_TRUE(zmp4f_mblk_elem_add(list, &value));
}

uint32_t key_of(const void* element) { return load_le<uint32_t>(element); }

TEST(ElementList, IteratesAcrossBlocks) {
  zmp4f_mblk list(8);
  zmp4f_mblk::Iterator at;
  EXPECT_FALSE(zmp4f_mblk_elem_last(list, at));
  fill_with_even_numbers(list, 511);
  EXPECT_EQ(std::pair(list.block_count, list.last->count), std::pair(2U, 1U));
  uint32_t key = 0;
  for (const void* element = zmp4f_mblk_elem_first(list, at); element;
       element = zmp4f_mblk_elem_next(list, at)) {
    ASSERT_EQ(key_of(element), std::exchange(key, key + 2));
  }
  // The forward pass has left the key one step past the last element, so it is lowered before each
  // comparison and ends at 0.
  for (const void* element = zmp4f_mblk_elem_last(list, at); element;
       element = zmp4f_mblk_elem_prev(list, at)) {
    ASSERT_EQ(key_of(element), key -= 2);
  }
  EXPECT_EQ(key, 0U);
  EXPECT_EQ(zmp4f_mblk_dump(list, [](Bytes) { return 20; }), 2U);
}

// A block holds 510 of these elements, so 1018 is the last of the first block and 1020 the first
// of the second. Until the index is built, a search does not get past the first block.
TEST(ElementList, FindsEveryElementOnceIndexed) {
  const auto compare = [](uint32_t key, const void* element) {
    return static_cast<int>(key - key_of(element));
  };
  zmp4f_mblk list(8);
  fill_with_even_numbers(list, 2500);
  EXPECT_TRUE(zmp4f_mblk_elem_find(list, 1018, compare));
  EXPECT_FALSE(zmp4f_mblk_elem_find(list, 1020, compare));
  ASSERT_TRUE(zmp4f_mblk_upd_meta(list, key_of));
  EXPECT_FALSE(zmp4f_mblk_upd_meta(list, key_of));
  for (uint32_t key = 0; key <= 5000; ++key) {
    ASSERT_EQ(zmp4f_mblk_elem_find(list, key, compare) != nullptr, key % 2 == 0 && key < 5000) << key;
  }
}

TEST(Conversions, GiveHostNumbersTicksAndDates) {
  std::array<uint8_t, 16> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  zmp4f_conv_buf_u64(bytes.data(), 2);
  zmp4f_conv_buf_u16(bytes.data(), 2);
  zmp4f_conv_u16(&bytes[13]);
  EXPECT_EQ(bytes, (std::array<uint8_t, 16>{7, 8, 5, 6, 4, 3, 2, 1, 16, 15, 14, 13, 12, 10, 11, 9}));
  // The exact value is 232,199.5, so the result is rounded down. A timescale of 0 counts as 1.
  EXPECT_EQ(zmp4f_conv_time(1024, 44100), 232199);
  EXPECT_EQ(zmp4f_conv_time(1024, 0), 10'240'000'000);
  EXPECT_STREQ(zmp4f_conv_date(3'029'529'600).data(), "2000 01 01");
}

TEST(ReadBuffer, ReadsNumbersAndBitsUpToItsEnd) {
  std::vector<uint8_t> source(600);
  for (const uint8_t byte : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xAB, 0xCD}) source.push_back(byte);
  zmp4fd_rdbuf buffer;
  ASSERT_TRUE(zmp4fd_rdbuf_meminit(buffer, source));
  // Without a destination the read only skips, here to the counted bytes. Further down, a read
  // that asks for too much fails without using anything up, so the shorter one after it succeeds.
  ASSERT_TRUE(zmp4fd_rdbuf_read(buffer, nullptr, 600));
  EXPECT_EQ(zmp4fd_rdbuf_int24(buffer), 0x010203U);
  EXPECT_EQ(zmp4fd_rdbuf_byte(buffer), 4U);
  EXPECT_EQ(zmp4fd_rdbuf_int16(buffer), 0x0506U);
  EXPECT_EQ(zmp4fd_rdbuf_int32(buffer), 0x0708090AU);
  EXPECT_FALSE(zmp4fd_rdbuf_int24(buffer));
  EXPECT_EQ(zmp4fd_rdbuf_bits(buffer, 12), 0xABCU);
  EXPECT_FALSE(zmp4fd_rdbuf_bits(buffer, 5));
  EXPECT_EQ(zmp4fd_rdbuf_bits(buffer, 4), 0xDU);
  EXPECT_TRUE(zmp4fd_rdbuf_eob(buffer));
}

}  // namespace
}  // namespace vemo::mp4
