/*
 * Fills an index with 300 entries while allocations fail in turn, then looks up each time exactly
 * and a little late.
 */
#include "common/seek_index.h"

#include <gtest/gtest.h>

#include "support/resources.h"

namespace vemo::test {
namespace {

TEST(SeekIndex, FindsEntriesAcrossBlocksAndSurvivesABlockThatCannotBeAllocated) {
  constexpr int entries = 300;
  const int blocks = fail_each_allocation([] {
    SeekIndex index;
    if (!index.create()) return;
    // An add that fails for want of a block must leave the index fit for the same entry again.
    for (int i = 1; i <= entries; ++i) ASSERT_TRUE(index.add(10 * i, i) || index.add(10 * i, i));
    EXPECT_EQ(index.next_time(), entries * SeekIndex::interval);
    EXPECT_EQ(index.find(-5).position, 1);
    for (int i = 1; i <= entries; ++i) {
      ASSERT_EQ(index.find(10 * i).position, i);
      ASSERT_EQ(index.find(10 * i + 9).time, 10 * i);
    }
  });
  EXPECT_EQ(blocks, 3);
}

}  // namespace
}  // namespace vemo::test
