/*
 * Builds ID3 tags byte by byte and checks what the parsers take from them. frame() and tag()
 * compose the version 2 bytes, and Parsed runs the parser over them and, being a TagBlock, holds
 * the fields to compare. The tests go from encodings and repeated fields to damaged sizes, where
 * the parser has to stay inside the tag and keep what it has found. The last covers the fixed
 * block of version 1.
 */
#include "common/id3.h"

#include <gtest/gtest.h>

#include "support/byte_builder.h"
#include "support/memory_file.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

using namespace std::literals;

// Sizes below 128 are the same in every version.
ByteBuilder frame(std::string_view id, std::string_view body, uint16_t flags = 0) {
  return ByteBuilder().text(id).u32be(body.size()).u16be(flags).text(body);
}

ByteBuilder tag(const ByteBuilder& body, int version = 3, int flags = 0) {
  ByteBuilder bytes = ByteBuilder().text("ID3").u8(version).u8(0).u8(flags);
  // The size goes into four bytes of seven bits each: a body of 200 bytes gives 0, 0, 1, 72.
  for (const int shift : {21, 14, 7, 0}) bytes.u8(body.size() >> shift & 0x7F);
  return bytes.append(body);
}

struct Parsed : TagBlock {
  explicit Parsed(const ByteBuilder& bytes, const id3::Rules& rules = {}) {
    // Each use of Parsed also requires the parser to accept the tag, however little it finds in
    // it.
    EXPECT_TRUE(id3::parse_v2(bytes, *this, rules));
  }
};

std::string_view text(const zcmn_tag_text& slot) { return text_of({slot.text, slot.length}); }

TEST(Id3, TextsAndNumbersComeInEveryEncoding) {
  const struct {
    std::string_view body;
    int encoding;
    size_t mark;
  } cases[] = {
      // clang-format off
      {"\0" "3/12"sv, ZCMN_TEXT_LATIN1, 0},
      {"\7" "3/12"sv, ZCMN_TEXT_LATIN1, 0},
      {"\1\xFF\xFE" "3\0/\0" "1\0" "2\0"sv, ZCMN_TEXT_UTF16LE, 2},
      {"\1" "3\0/\0" "1\0" "2\0"sv, ZCMN_TEXT_UTF16LE, 0},
      {"\1\xFE\xFF\0" "3\0/\0" "1\0" "2"sv, ZCMN_TEXT_UTF16BE, 2},
      {"\2\0" "3\0/\0" "1\0" "2"sv, ZCMN_TEXT_UTF16BE, 0},
      {"\3\xEF\xBB\xBF" "3/12"sv, ZCMN_TEXT_UTF8, 3},
      // clang-format on
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    const Parsed tags(tag(frame("TIT2", test.body).append(frame("TRCK", test.body))));
    EXPECT_EQ(tags.title.encoding, test.encoding);
    // Neither the encoding byte nor the byte-order mark belongs to the text. Without a mark,
    // encoding 1 is read as little-endian, and the unknown encoding 7 as Latin-1.
    EXPECT_EQ(text(tags.title), test.body.substr(1 + test.mark));
    EXPECT_EQ(tags.track, 3);
    EXPECT_EQ(tags.total_tracks, 12);
  }
}

TEST(Id3, TheFirstTextStaysAndTheRulesDecideOnNumbersAndTheAuthor) {
  const ByteBuilder bytes = tag(frame("TIT2", "\3one")
                                    .append(frame("TIT2", "\3two"))
                                    .append(frame("TEXT", "\3who"))
                                    .append(frame("TPOS", "\0031/2"))
                                    .append(frame("TPOS", "\0032/2")));
  const Parsed usual(bytes);
  EXPECT_EQ(text(usual.title), "one");
  EXPECT_EQ(text(usual.author), "who");
  EXPECT_EQ(usual.disc, 2);
  // By default the second TPOS replaces the first, so the disc is 2. With the other rules the
  // first one holds, and TEXT is passed over.
  const Parsed other(bytes, {.later_numbers_win = false, .reads_author = false});
  EXPECT_EQ(other.author.text, nullptr);
  EXPECT_EQ(other.disc, 1);
}

TEST(Id3, GenreNumbersReferToTheList) {
  const struct {
    std::string_view body;
    int version;
    std::string_view name;
  } cases[] = {
      // clang-format off
      {"\3(17)", 3, "Rock"},
      {"\3(147)", 3, "Synthpop"},
      {"\3(148)", 3, ""},
      {"\3(99999999999)", 3, ""},
      {"\3(RX)", 3, "(RX)"},
      {"\3Dub", 3, "Dub"},
      {"\1\xFF\xFE(\0" "1\0" "7\0)\0"sv, 3, "Rock"},
      {"\1\xFE\xFF\0(\0" "3\0)\0D\0u\0b"sv, 3, "Dance"},
      {"\3" "35", 4, "House"},
      {"\3" "35", 3, "35"},
      {"\3" "35 Rock", 4, "35 Rock"},
      // clang-format on
  };
  // The list ends at 147, so 148 and a number too large for 32 bits give an empty name, not the
  // raw text. A number without brackets is looked up in version 4 but not in 3, and not if text
  // follows it. In brackets it wins over the text behind it: (3)Dub is Dance.
  for (const auto& c : cases)
    EXPECT_EQ(text(Parsed(tag(frame("TCON", c.body), c.version)).genre), c.name) << c.body;
}

TEST(Id3, ATextGivesItsFirstValueAndAYearItsFirstFourDigits) {
  const struct {
    std::string_view id, body, title;
    int year;
  } cases[] = {
      // clang-format off
      {"TIT2", "\3Explo\0ions\0in the Sky\0"sv, "Explo", 0},
      {"TIT2", "\0Home\0"sv, "Home", 0},
      {"TIT2", "\1\xFF\xFE" "E\0x\0\0\0y\0"sv, "E\0x\0"sv, 0},
      {"TIT2", "\1\xFF\xFE" "\0E\0x\0\0"sv, "\0E\0x"sv, 0},  // no terminator at an odd offset
      {"TYER", "\0" "2004"sv, "", 2004},
      {"TYER", "\0" "20045"sv, "", 2004},
      {"TDRC", "\3" "2004-05-06T10:00\0" "1999"sv, "", 2004},
      {"TDRC", "\1\xFF\xFE" "1\0" "9\0" "9\0" "1\0" "-\0" "1\0"sv, "", 1991},
      {"TDRC", "\2\0" "1\0" "9\0" "9\0" "1\0" "2"sv, "", 1991},
      // clang-format on
  };
  for (const auto& c : cases) {
    const Parsed tags(tag(frame(c.id, c.body), 4));
    // A UTF-16 terminator counts only at an even offset: in E 00 x 00 00 00 the first pair of
    // zeros starts at offset 3, and stopping there would cut the x in half.
    EXPECT_EQ(text(tags.title), c.title) << c.body;
    EXPECT_EQ(tags.year, c.year) << c.body;
  }
}

TEST(Id3, KeepsSixteenPicturesOfKnownKinds) {
  ByteBuilder frames = frame("APIC", "\0image/x\0\3\0no picture"sv);
  frames.append(frame("APIC", "\1image/gif\0\3d\0\0\1\0\0GIF89a"sv));
  // With the GIF this makes 17 pictures of known kinds, one more than is kept; image/x takes no
  // slot. These have no MIME type, so the kind comes from their first bytes, FF D8.
  for (int i = 0; i < 16; ++i) frames.append(frame("APIC", "\0\0\3\0\xFF\xD8"sv));
  const Parsed tags(tag(frames));
  EXPECT_EQ(tags.picture_count, 16);
  EXPECT_EQ(tags.pictures[0].kind, ZCMN_PICTURE_GIF);
  EXPECT_EQ(text_of({tags.pictures[0].data, tags.pictures[0].size}), "GIF89a");
  EXPECT_EQ(tags.pictures[15].kind, ZCMN_PICTURE_JPEG);

  // Parsed expects success here too, so a failed allocation must not make the parse fail.
  fail_each_allocation([&] { Parsed(tag(frames.append(frame("TIT2", "\3title")))); });
}

TEST(Id3, SizesAreReadByVersionAndKeptWithinTheTag) {
  // This is 200 bytes with the encoding byte: 0x148 in seven-bit groups, 0xC8 as a plain number.
  // Read by groups, 0xC8 would be 72 and end the frame inside its text.
  const std::string long_text = "\3" + std::string(199, 'x');
  const ByteBuilder title = frame("TIT2", "\3end");
  // Two sizes would wrap to 0 in 32 bits, 0xFFFFFFFC plus its own 4 bytes and 0xFFFFFFF6 plus a
  // frame header of 10, and the title behind them would then be found. An extended header counts
  // its own size field in version 2.4 but not in 2.3. Compressed and encrypted frames are passed
  // over, and the next title is taken.
  const struct {
    const char* what;
    ByteBuilder bytes;
    std::string_view title;
  } cases[] = {
      {"2.2", tag(ByteBuilder().text("TT2").be(4, 3).text("\3end").fill(1), 2), "end"},
      {"2.4", tag(ByteBuilder().text("TXXX").u32be(0x0148).fill(2).text(long_text).append(title), 4), "end"},
      {"2.4 with a plain size", tag(frame("TXXX", long_text).append(title), 4), "end"},
      {"extended header", tag(ByteBuilder().u32be(6).fill(6).append(title), 3, 0x40), "end"},
      {"extended header beyond the tag", tag(ByteBuilder().u32be(0xFFFFFFFC).append(title), 3, 0x40), ""},
      {"frame beyond the tag", tag(ByteBuilder().text("TALB").u32be(0xFFFFFFF6).fill(2).append(title)), ""},
      {"empty frame", tag(frame("TIT2", "").append(title)), "end"},
      {"half a byte-order mark", tag(frame("TIT2", "\1\xFF").u8(0xFE)), "\xFF"},
      {"padding", tag(ByteBuilder().fill(10).append(title)), ""},
      {"2.4 extended header", tag(ByteBuilder().u32be(6).fill(2).append(title), 4, 0x40), "end"},
      // Version 2.4 frame flags: a group byte, a data length, unsynchronisation, compression.
      {"2.4 group and data length", tag(frame("TIT2", "\x07\0\0\0\4\3end"sv, 0x0041), 4), "end"},
      {"2.4 data length below the size", tag(frame("TIT2", "\0\0\0\3\3enough"sv, 0x0001), 4), "en"},
      {"2.4 short data length", tag(frame("TIT2", "\0\0\3"sv, 0x0001).append(title), 4), "end"},
      {"2.4 unsynchronised frame", tag(frame("TIT2", "\3e\xFF\0nd"sv, 0x0002), 4), "e\xFFnd"},
      {"2.4 unsynchronised tag", tag(frame("TIT2", "\3e\xFF\0nd"sv), 4, 0x80), "e\xFFnd"},
      {"2.4 compressed frame", tag(frame("TIT2", "\3zip", 0x0008).append(title), 4), "end"},
      {"2.3 group byte", tag(frame("TIT2", "\x07\3end"sv, 0x0020), 3), "end"},
      {"2.3 encrypted frame", tag(frame("TIT2", "\x80\3zip"sv, 0x0040).append(title), 3), "end"},
      {"2.3 has no frame unsynchronisation", tag(frame("TIT2", "\3e\xFF\0nd"sv, 0x0002), 3), "e\xFF"},
      // Before version 2.4 the sizes count the bytes without the zeros that unsynchronisation inserted.
      {"2.3 unsynchronised tag",
       tag(ByteBuilder()
               .text("TXXX")
               .u32be(3)
               .u16be(0)
               .text("\xFF\0\xE0"
                     "a"sv)
               .append(title),
           3, 0x80),
       "end"},
      {"2.2 unsynchronised tag",
       tag(ByteBuilder().text("TXX").be(2, 3).text("\xFF\0\xE0"sv).text("TT2").be(6, 3).text("\3ended"), 2,
           0x80),
       "ended"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(text(Parsed(test.bytes).title), test.title);

    const MemoryFile source(ByteBuilder(test.bytes).text("after"));
    BufferedFile file;
    ASSERT_EQ(file.create(*source.table(), {}), BufferedFile::Opened::ready);
    TagBlock tags;
    EXPECT_TRUE(id3::parse_v2(file, tags));
    EXPECT_EQ(text(tags.title), test.title);
    // Whatever the tag held, the file has to stand right behind it afterwards. The peek asks for
    // 10 bytes and gets the five there are.
    EXPECT_EQ(text_of(file.peek(10)), "after");
  }

  const Parsed endless(
      ByteBuilder().text("ID3\3\0\0\xFF\xFF\xFF\xFF"sv).append(title).text("APIC\x7F").fill(9));
  // The tag claims more bytes than exist and its picture is cut short, yet the title before it is
  // kept.
  EXPECT_EQ(text(endless.title), "end");
  TagBlock tags;
  EXPECT_FALSE(id3::parse_v2(tag(title, 5), tags, {}));
}

TEST(Id3, Version1HasFixedFields) {
  const auto block = [](std::string_view year, int track_mark, int genre) {
    return ByteBuilder()
        .text("TAG")
        .fill(30, 't')
        .text("artist")
        .fill(54)
        .text(year)
        .fill(28)
        .u8(track_mark)
        .u8(7)
        .u8(genre);
  };
  TagBlock full;
  EXPECT_TRUE(id3::parse_v1(block("1984", 0, 7), full));
  EXPECT_EQ(text(full.title), std::string(30, 't'));
  EXPECT_EQ(text(full.artist), "artist");
  EXPECT_EQ(text(full.genre), "Hip-Hop");
  EXPECT_EQ(full.year, 1984);
  EXPECT_EQ(full.track, 7);

  // With a space in place of the zero mark, the 7 belongs to the comment and is no track number.
  // Two digits make no year, and 255 no genre.
  TagBlock sparse;
  EXPECT_TRUE(id3::parse_v1(block("84  ", ' ', 255), sparse));
  EXPECT_EQ(sparse.genre.text, nullptr);
  EXPECT_EQ(sparse.year, 0);
  EXPECT_EQ(sparse.track, 0);
  EXPECT_FALSE(id3::parse_v1(ByteBuilder().fill(id3::v1_size), sparse));
}

}  // namespace
}  // namespace vemo::test
