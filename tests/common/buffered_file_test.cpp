/*
 * Checks a file that is read through a window of blocks against the bytes it was made from. Each
 * test builds a source in memory, opens it through its function table and looks at what the calls
 * return. One wraps the read function to watch the requests that reach the source; another makes
 * allocations and reads fail.
 */
#include "common/buffered_file.h"

#include <gtest/gtest.h>

#include <random>

#include "support/memory_file.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

using Opened = BufferedFile::Opened;

std::vector<uint8_t> noise(size_t size) {
  std::vector<uint8_t> bytes(size);
  std::ranges::generate(bytes, std::mt19937(1));
  return bytes;
}

TEST(BufferedFile, AnyMixOfCallsAgreesWithTheBytesAndReadsAlignedBlocks) {
  const MemoryFile source(noise(50'001));
  const int64_t size = std::ssize(source.bytes);
  static zcmn_mfal plain;
  plain = *source.table();
  zcmn_mfal table = plain;
  table.read = [](void* handle, void* buffer, uint32_t length) {
    int64_t position = 0;
    plain.tell(handle, &position);
    EXPECT_LE(length, 4096U);
    // Requests end on a block boundary even at the end of the 50,001 bytes, where the last one
    // asks for more than there is.
    EXPECT_EQ((position + length) % 4096, 0);
    return plain.read(handle, buffer, length);
  };
  BufferedFile file;
  ASSERT_EQ(file.create(table, {.window = 4612}), Opened::ready);

  std::mt19937 random(2);
  int64_t position = 0;
  for (int step = 0; step < 4000; ++step) {
    // Counts go up to 4611, just within the window, on odd steps and up to 39 on even ones.
    const size_t count = random() % (step % 2 ? 4612 : 40);
    const Bytes expected = Bytes(source.bytes).subspan(position, std::min<int64_t>(count, size - position));
    std::vector<uint8_t> copy(count);
    int64_t target = position + static_cast<int64_t>(count);
    switch (random() % 5) {
      case 0:
        ASSERT_TRUE(std::ranges::equal(file.peek(count), expected));
        target = position;
        break;
      case 1:
        copy.resize(file.read(copy));
        ASSERT_TRUE(std::ranges::equal(copy, expected));
        break;
      case 2: ASSERT_EQ(file.skip(count), target < size); break;
      default:
        target = step % 3 ? std::max<int64_t>(position - count, 0) : random() % (size + 5000);
        ASSERT_EQ(file.setpos(target), target < size);
    }
    // A move to the end or beyond returns false and still leaves the file standing at the end.
    position = std::min(target, size);
    ASSERT_EQ(file.getpos(), position);
  }
}

TEST(BufferedFile, WordsBeyondTheEndAreZero) {
  const MemoryFile source(bytes_of("\1\2\3\4\5\6\7\10"));
  BufferedFile file;
  ASSERT_EQ(file.create(*source.table(), {}), Opened::ready);
  EXPECT_EQ(file.peek4(4), 0x05060708U);
  // A word with one byte missing is zero as a whole, not padded.
  EXPECT_EQ(file.peek4(5), 0U);
  EXPECT_EQ(file.peek1(7), 8);
  EXPECT_EQ(file.peek1(8), 0);
  EXPECT_EQ(file.read1(), 1);
  EXPECT_EQ(file.read4(), 0x02030405U);
  EXPECT_EQ(file.read4(), 0U);
  EXPECT_TRUE(file.at_end());
  EXPECT_EQ(file.read1(), 0);
}

TEST(BufferedFile, MayStandAtTheEndOfAShortBlockIfAllowed) {
  for (const int64_t size : {9000, 8192}) {
    for (const bool allowed : {false, true}) {
      const MemoryFile source(noise(size));
      BufferedFile file;
      ASSERT_EQ(file.create(*source.table(), {.can_stand_at_end = allowed}), Opened::ready);
      // 9000 bytes leave a last block of 808, while 8192 fill two blocks exactly, and then the end
      // is refused even if allowed.
      EXPECT_EQ(file.setpos(size), allowed && size == 9000);
      EXPECT_FALSE(file.setpos(size + 1));
    }
  }
}

TEST(BufferedFile, EmptyFilesReadErrorsAndLackOfMemory) {
  MemoryFile source;
  EXPECT_EQ(BufferedFile().create(*source.table(), {}), Opened::empty);

  source.bytes = noise(10'000);
  fail_each_allocation([&] {
    BufferedFile file;
    const Opened opened = file.create(*source.table(), {});
    // A create that runs out of memory has to leave no handle open.
    EXPECT_EQ(source.open_handles, opened == Opened::no_memory ? 0 : 1);
  });

  source.reads_until_failure = 1;
  BufferedFile file;
  ASSERT_EQ(file.create(*source.table(), {}), Opened::ready);
  std::vector<uint8_t> copy(10'000);
  // One block is read, and the error after it counts as the end of the file.
  EXPECT_EQ(file.read(copy), 4096U);
  EXPECT_TRUE(file.at_end());
}

}  // namespace
}  // namespace vemo::test
