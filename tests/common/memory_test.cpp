/*
 * Checks aligned blocks, the growing vector, strided copies, logarithms and the fill functions.
 * Allocation meets both sizes that cannot be had and failures injected on the way. The fills are
 * held against expected buffers, and their kernels against their twins on generated input.
 */
#include "common/memory.h"

#include <gtest/gtest.h>

#include "common/fill_kernels.h"
#include "support/fixtures.h"
#include "support/kernel_harness.h"
#include "support/resources.h"

namespace vemo::fill {
namespace {

using namespace test;

TEST(Memory, BlocksAreAlignedAndSizesThatWrapAreRefused) {
  const LeakCheck leak_check;
  for (size_t size = 0; size < 100; ++size) {
    void* block = size % 2 ? zcmn_malloc_align32(size) : zcmn_malloc_fast_align32(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0U);
    std::memset(block, 1, size);
    size % 2 ? zcmn_mfree_align32(block) : zcmn_mfree_fast_align32(block);
  }
  zcmn_mfree_align32(nullptr);
  EXPECT_EQ(zcmn_malloc_align32(SIZE_MAX - 8), nullptr);
  // Times 4 bytes this is 2^64 + 4, which wraps to 4: unchecked, a tiny block would pass for a
  // huge one.
  EXPECT_FALSE(Buffer<int32_t>().allocate((uint64_t{1} << 62) + 1));
}

TEST(Memory, AVectorKeepsItsElementsWhenGrowthFails) {
  const int allocations = fail_each_allocation([] {
    Vector<int> numbers;
    int count = 0;
    while (count < 100 && numbers.push_back(count)) ++count;
    ASSERT_EQ(numbers.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(numbers[i], i);
  });
  EXPECT_GT(allocations, 2);
}

TEST(Memory, BlockCopyFollowsBothStrides) {
  char picture[] = "........";
  // The target stride is 4 and the source stride 3, so c and f are stepped over and two dots stay
  // in each target row.
  zcmn_blk_mcpy(picture, "abcdef", 4, 3, 2, 2);
  EXPECT_STREQ(picture, "ab..de..");
}

TEST(Memory, Logarithms) {
  const struct {
    uint32_t x;
    int floor, ceil;
  } cases[] = {{0, -1, -1}, {1, 0, 0}, {2, 1, 1}, {5, 2, 3}, {0x80000000, 31, 31}, {0x80000001, 31, 32}};
  for (const auto& c : cases) {
    EXPECT_EQ(zcmn_floor_log2(c.x), c.floor) << c.x;
    EXPECT_EQ(zcmn_ceil_log2(c.x), c.ceil) << c.x;
  }
}

// zcmn_mset_x128 rounds 200 up to 256 and makes one pass even for 0, whereas zcmn_mset_x64a splits
// 70 into 64 bytes of pattern and 6 single ones.
TEST(Fills, WriteWholePassesThenSingleBytes) {
  const struct {
    decltype(zcmn_mset_x128)* fill;
    int count, pattern_bytes, single_bytes;
  } cases[] = {{zcmn_mset_x128, 200, 256, 0}, {zcmn_mset_x128, 0, 128, 0}, {zcmn_mset_x64, 256, 256, 0},
               {zcmn_mset_x64a, 70, 64, 6},   {zcmn_mset_x64a, 63, 0, 63}, {zcmn_mset_x32, 96, 96, 0},
               {zcmn_mset_x32ax4, 40, 32, 8}};
  for (const auto& c : cases) {
    ByteVector expected(300);
    // The low byte of the pattern comes first, giving 1, 2, 3, 4, and the single bytes repeat that
    // low byte. What follows stays 0, so that an overrun shows.
    for (int i = 0; i < c.pattern_bytes + c.single_bytes; ++i)
      expected[i] = i < c.pattern_bytes ? 1 + i % 4 : 1;
    ByteVector filled(300);
    c.fill(filled.data(), 0x04030201, c.count);
    EXPECT_EQ(filled, expected) << c.count;
  }
  ByteVector cleared(600, 1);
  // A count of 128 clears 512 bytes here, so the first 1 left stands at 512.
  zcmn_mclr_x64(cleared.data(), 128);
  EXPECT_EQ(std::find(cleared.begin(), cleared.end(), 1) - cleared.begin(), 512);
}

TEST(Fills, KernelsMatchTheirTwins) {
  const auto drive = [](auto kernel, Trial& trial) {
    uint8_t* unaligned = trial.input<uint8_t>(1100) + trial.number(0, 7);
    const uint32_t pattern = *trial.input<uint32_t>(1);
    // Eight passes of 128 bytes at an offset of 7 end at byte 1,031, inside the 1,100.
    kernel(unaligned, pattern, trial.number(0, 8));
  };
  expect_twins(VEMO_TWINS(passes_of_128), drive);
  expect_twins(VEMO_TWINS(passes_of_64), drive);
  expect_twins(VEMO_TWINS(passes_of_32), drive);
}

}  // namespace
}  // namespace vemo::fill
