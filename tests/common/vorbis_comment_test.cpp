/*
 * Builds Vorbis comment bodies by hand and parses them in two dialects. Both dialects read the
 * same list, with repeated, empty and malformed entries, so their differing expectations show
 * where they part. Further bodies have lengths that overrun their end.
 */
#include "common/vorbis_comment.h"

#include <gtest/gtest.h>

#include "support/byte_builder.h"

namespace vemo::test {
namespace {

ByteBuilder comment_list(std::initializer_list<std::string_view> comments) {
  ByteBuilder body;
  body.u32le(6).text("vendor").u32le(comments.size());
  for (const std::string_view comment : comments) body.u32le(comment.size()).text(comment);
  return body;
}

// Tells a slot that was not set, shown as (none), from one set to an empty text.
std::string_view text(const zcmn_tag_text& slot) {
  return slot.text ? text_of({slot.text, slot.length}) : "(none)";
}

// Keys are matched in any case. TITL has no equals sign and must be passed over without ending the
// list.
const ByteBuilder every_key =
    comment_list({"title=One", "TITLE=Two", "ARTIST=", "Artist=Late", "ALBUM ARTIST=Band", "ALBUM=Record",
                  "GENRE=Pop", "COMPOSER=C", "AUTHOR=A", "LYRICIST=L", "DATE=1999-05-01", "DATE=2004", "TITL",
                  "TRACKNUMBER=3/12", "TRACKNUMBER=7", "DISCNUMBER=2/2", "COMPILATION=1", "TOTALTRACKS=9"});

TEST(VorbisComment, FlacDialect) {
  TagBlock tags;
  EXPECT_EQ(parse_vorbis_comment(every_key, CommentDialect::flac, tags), CommentResult::complete);
  EXPECT_EQ(tags.title.encoding, ZCMN_TEXT_UTF8);
  EXPECT_EQ((std::vector{text(tags.title), text(tags.artist), text(tags.album_artist), text(tags.album),
                         text(tags.genre), text(tags.composer), text(tags.author), text(tags.lyricist),
                         text(tags.date)}),
            (std::vector<std::string_view>{"One", "", "Band", "Record", "Pop", "C", "A", "L", "1999-05-01"}));
  // The first DATE gives the year, but the later TRACKNUMBER turns track 3 into 7. The total stays
  // at the 12 of 3/12, whatever TOTALTRACKS says.
  EXPECT_EQ((std::vector{tags.year, tags.track, tags.total_tracks, tags.disc, tags.compilation}),
            (std::vector{1999, 7, 12, 2, 1}));
}

TEST(VorbisComment, OggDialect) {
  TagBlock tags;
  EXPECT_EQ(parse_vorbis_comment(every_key, CommentDialect::ogg, tags), CommentResult::complete);
  // An empty ARTIST does not hold the slot in this dialect, so the later one fills it.
  EXPECT_EQ((std::vector{text(tags.title), text(tags.artist), text(tags.album), text(tags.genre),
                         text(tags.composer), text(tags.date)}),
            (std::vector<std::string_view>{"One", "Late", "Record", "Pop", "(none)", "(none)"}));
  // Here the second DATE gives the year and TOTALTRACKS the total, and DISCNUMBER is not taken.
  EXPECT_EQ((std::vector{tags.year, tags.track, tags.total_tracks, tags.disc}), (std::vector{2004, 7, 9, 0}));
}

TEST(VorbisComment, LengthsStayInsideTheBody) {
  TagBlock tags;
  const auto parse = [&](Bytes body) { return parse_vorbis_comment(body, CommentDialect::flac, tags); };
  // In 32 bits 0xFFFFFFFC plus the 4 bytes of the length field wraps to 0, which would seem to
  // fit.
  EXPECT_EQ(parse(ByteBuilder().u32le(0xFFFFFFFC).u32le(0)), CommentResult::no_list);
  EXPECT_EQ(parse(ByteBuilder().u32le(0).u32le(0xFFFFFFFF).fill(8)), CommentResult::cut_short);

  ByteBuilder cut = comment_list({"TITLE=Kept", "ARTIST=Lost"});
  // The last comment now claims one byte more than is left; the one before it must survive.
  cut.pop_back();
  EXPECT_EQ(parse(cut), CommentResult::cut_short);
  EXPECT_EQ(text(tags.title), "Kept");
  EXPECT_EQ(text(tags.artist), "(none)");
}

}  // namespace
}  // namespace vemo::test
