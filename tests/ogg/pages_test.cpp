#include "ogg/reader/pages.h"

#include "ogg_support.h"

namespace vemo::test {
namespace {

using namespace ogg;

struct Pages {
  explicit Pages(Bytes bytes) : file(bytes) { opened = zoggd_ctl_open(*context, nullptr); }

  // The result and the packet.
  std::pair<int, ByteVector> read(size_t room = 1 << 17) {
    ByteVector buffer(room);
    uint32_t length = 0;
    const int result = zoggd_get_packet(*context, buffer, length);
    buffer.resize(length);
    return {result, buffer};
  }

  MemoryFile file;
  OwnedPages context = zoggd_ctl_create(*file.table());
  int opened;
};

std::pair<int, ByteVector> got(int result, ByteVector packet = {}) { return {result, std::move(packet)}; }

const ByteVector long_packet = pattern(70000);

ByteVector part(size_t from, size_t to) { return {long_packet.begin() + from, long_packet.begin() + to}; }

// The long packet lies on three pages, with another stream's page and two empty ones between them.
ByteBuilder spanning_file() {
  ByteBuilder file = page(1, 5, {pattern(10), part(0, 510)}, 0, 0, true);
  file.append(page(2, 9, {pattern(300, 7)})).append(page(1, 5, {})).append(page(1, 5, {}));
  file.append(page(1, -1, {part(510, 65535)}, continued, 0, true));
  return file.append(page(1, 20, {part(65535, 70000), pattern(3, 1), pattern(255, 2)}, continued, 6));
}

TEST(Pages, JoinsPacketsAcrossPages) {
  Pages pages(spanning_file());
  EXPECT_EQ(zoggd_get_start_granule(*pages.context), 0);
  EXPECT_EQ(pages.read(), got(ZOGGD_OK, pattern(10)));
  // The page before the one that completes the long packet has no granule position: the one before it counts.
  EXPECT_EQ(zoggd_get_start_granule(*pages.context), 5);
  uint32_t size = 0;
  EXPECT_EQ(zoggd_get_packet_size(*pages.context, size), ZOGGD_OK);
  EXPECT_EQ(size, 70000U);
  const zoggd_pos before = zoggd_get_pos(*pages.context);
  EXPECT_EQ(pages.read(), got(ZOGGD_OK, long_packet));

  for (const size_t room : {100, 65025, 69999}) {
    zoggd_set_pos(*pages.context, before);
    EXPECT_EQ(pages.read(room), got(ZOGGD_TOO_LONG, part(0, room)));
    EXPECT_EQ(zoggd_get_start_granule(*pages.context), 5);
    EXPECT_EQ(pages.read(), got(ZOGGD_OK, pattern(3, 1)));
  }
  EXPECT_EQ(pages.read(), got(ZOGGD_END, pattern(255, 2)));
  EXPECT_EQ(pages.read(), got(ZOGGD_END));
  EXPECT_EQ(zoggd_get_granule(*pages.context), 20);
}

TEST(Pages, AJumpLandsOnAWholePacket) {
  Pages pages(spanning_file());
  ASSERT_EQ(zoggd_set_fpos(*pages.context, 1), ZOGGD_OK);
  EXPECT_EQ(pages.read(), got(ZOGGD_OK, pattern(3, 1)));
  EXPECT_EQ(zoggd_set_fpos(*pages.context, 70000), ZOGGD_END);
  EXPECT_EQ(zoggd_set_fpos(*pages.context, 1 << 20), ZOGGD_END);
}

TEST(Pages, SearchesLeaveNoGapBetweenTheirWindows) {
  for (size_t distance = 3990; distance < 4130; ++distance) {
    ByteBuilder file = page(1, 0, {pattern(5)}).fill(distance);
    Pages pages(
        file.append(page(1, 77, {pattern(300), pattern(1)})).fill(distance - 300).append(page(1, -1, {})));
    ASSERT_EQ(zoggd_set_fpos(*pages.context, 1), ZOGGD_OK) << distance;
    EXPECT_EQ(pages.read(), got(ZOGGD_OK, pattern(300)));
    ASSERT_EQ(zoggd_last_page(*pages.context), ZOGGD_OK);
    EXPECT_EQ(zoggd_get_granule(*pages.context), 77) << distance;
  }
}

TEST(Pages, TellsTheEndFromDamage) {
  const ByteBuilder first = page(1, 0, {pattern(5)});
  const ByteBuilder next = page(1, 1, {pattern(40), pattern(40)});
  EXPECT_EQ(Pages(ByteBuilder(first).text("TAG").fill(125)).read(), got(ZOGGD_END, pattern(5)));

  ByteBuilder file = ByteBuilder(first).append(next);
  file.pop_back();
  Pages truncated(file);
  truncated.read();
  EXPECT_EQ(truncated.read(), got(ZOGGD_OK, pattern(40)));
  EXPECT_EQ(truncated.read(), got(ZOGGD_END));

  file[4] = 1;
  EXPECT_EQ(Pages(file).opened, ZOGGD_UNSUPPORTED);
  EXPECT_EQ(Pages(pattern(100)).opened, ZOGGD_NOT_FOUND);
  EXPECT_EQ(Pages(pattern(26)).opened, ZOGGD_END);
}

// Bytes that are no page are passed up to the next page whose checksum is right, but a stretch longer than
// any stream could hold between its pages ends the file.
TEST(Pages, FindsThePagesAfterAGap) {
  const ByteBuilder first = page(1, 0, {pattern(5)});
  ByteBuilder next = page(1, 1, {pattern(40), pattern(40)}, 0, 1);
  ByteBuilder false_page = next;
  false_page[30] ^= 1;
  const auto with = [&](const ByteBuilder& gap) { return ByteBuilder(first).append(gap).append(next); };
  const struct {
    const char* name;
    ByteBuilder file;
    bool reaches_next;
  } cases[] = {
      {"zeros", with(ByteBuilder().fill(718)), true},
      {"a page whose checksum is wrong", with(ByteBuilder().fill(3).append(false_page).fill(2)), true},
      {"a capture pattern at the gap's end", with(ByteBuilder().fill(9).text("OggS")), true},
      {"the longest gap", with(ByteBuilder().fill(longest_gap - 1)), true},
      {"a longer one", with(ByteBuilder().fill(longest_gap + 1)), false},
  };
  for (const auto& [name, file, reaches_next] : cases) {
    SCOPED_TRACE(name);
    Pages pages(file);
    EXPECT_EQ(pages.read(), got(reaches_next ? ZOGGD_OK : ZOGGD_END, pattern(5)));
    if (!reaches_next) continue;
    EXPECT_EQ(zoggd_get_start_granule(*pages.context), 0);
    EXPECT_EQ(pages.read(), got(ZOGGD_OK, pattern(40)));
    EXPECT_EQ(pages.read(), got(ZOGGD_END, pattern(40)));
  }
}

// A splice can cut a page short: another page begins inside it, and pages from further on follow. The cut
// page is no page, and a packet that ran into the pages lost there is not glued to what follows them.
TEST(Pages, PassesAPageCutShortAndThePacketsLostWithIt) {
  const ByteVector head = pattern(510, 3);  // of a packet that the second page completes
  const ByteVector end_of_head = pattern(45, 4);
  const ByteBuilder first = page(1, 5, {pattern(5), head}, 0, 0, true);
  ByteBuilder cut = page(1, 9, {end_of_head, pattern(510, 6)}, continued, 1, true);
  cut.resize(200);
  const ByteBuilder later = page(1, 30, {pattern(20, 8), pattern(400), pattern(400)}, continued, 7);
  const auto spliced = [&](const ByteBuilder& pages) { return ByteBuilder(first).append(cut).append(pages); };
  ByteVector whole = head;
  whole.insert(whole.end(), end_of_head.begin(), end_of_head.end());
  const struct {
    const char* name;
    ByteBuilder file;
    std::vector<ByteVector> packets;  // after the first one
    int64_t last_start;               // the start granule of the last packet
  } cases[] = {
      {"a packet's tail first", spliced(later), {pattern(400), pattern(400)}, 30},
      {"no tail", spliced(page(1, 30, {pattern(400), pattern(400)}, 0, 7)), {pattern(400), pattern(400)}, 30},
      {"a tail over two pages",
       spliced(ByteBuilder(page(1, -1, {pattern(510, 8)}, continued, 6, true)).append(later)),
       {pattern(400), pattern(400)},
       30},
      {"no page lost, only zeros",
       ByteBuilder(first).fill(500).append(
           page(1, 30, {end_of_head, pattern(400), pattern(400)}, continued, 1)),
       {whole, pattern(400), pattern(400)},
       5},
  };
  for (const auto& [name, file, packets, last_start] : cases) {
    SCOPED_TRACE(name);
    Pages pages(file);
    EXPECT_EQ(pages.read(), got(ZOGGD_OK, pattern(5)));
    for (size_t i = 0; i + 1 < packets.size(); ++i) EXPECT_EQ(pages.read(), got(ZOGGD_OK, packets[i]));
    EXPECT_EQ(zoggd_get_start_granule(*pages.context), last_start);
    EXPECT_EQ(pages.read(), got(ZOGGD_END, packets.back()));

    ASSERT_EQ(zoggd_set_fpos(*pages.context, 1), ZOGGD_OK);
    EXPECT_EQ(pages.read(), got(ZOGGD_OK, pattern(400)));
  }
}

// The zeros of a download that was never finished are read only as far as it takes to find where they start.
TEST(Pages, FindsTheLastPageBeforeAStretchOfZeros) {
  constexpr size_t tail = 32 << 20;
  ByteBuilder file = page(1, 0, {pattern(5)});
  for (int i = 1; i <= 40; ++i)
    file.append(page(2, 1000, {pattern(4000)})).append(page(1, 10 * i, {pattern(i)}));
  const int64_t end = std::ssize(file);
  Pages pages(file.fill(tail));
  pages.file.bytes_read = 0;
  ASSERT_EQ(zoggd_last_page(*pages.context), ZOGGD_OK);
  EXPECT_EQ(zoggd_get_granule(*pages.context), 400);
  EXPECT_EQ(pages.context->data_end, end);
  EXPECT_LT(pages.file.bytes_read, 16 * longest_gap);  // about one for each halving of the tail

  pages.file.bytes_read = 0;
  EXPECT_EQ(zoggd_set_fpos(*pages.context, end + 1000), ZOGGD_END);
  EXPECT_LE(pages.file.bytes_read, longest_gap + 4096);
}

}  // namespace
}  // namespace vemo::test
