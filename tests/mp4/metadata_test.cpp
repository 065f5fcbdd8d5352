/*
 * Checks which tags the reader finds in a movie's metadata boxes and in what form it hands them
 * out. Some movies come from ffmpeg or from other taggers and are partly compared with ffprobe;
 * the rest are built in memory, where `item` wraps a value, `with_items` or `with_user_data` nests
 * it in a movie, and opening that movie fills `info.tags`. That pointer is null when a file yields
 * no tags. A text is a pointer with a length and an encoding, and `string_of` turns it into
 * something to compare.
 */
#include "mp4/mp4_support.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

using namespace std::string_literals;

// Up to the first zero byte.
std::string string_of(const zcmn_tag_text& slot) {
  // A tag that was not found has a null pointer and reads as empty. UTF-16LE text stops after its
  // first ASCII letter, whose high byte is zero: 'T', 0 gives "T".
  return slot.text ? reinterpret_cast<const char*>(slot.text) : "";
}

// The byte has a literal of its own because a hex escape runs on through any hex digits after it:
// in "\xA9alb" it would swallow the "a".
std::string signed_code(const char* rest) { return "\xA9"s + rest; }

// The data box starts with a type and a zero word, eight bytes before the value. Type 1 marks
// UTF-8 text; the genre numbers below pass 0.
ByteBuilder item(const std::string& code, const ByteVector& value, uint32_t type = 1) {
  return box(code, box("data", words({type, 0}) + value));
}

Movie with_user_data(const ByteVector& boxes) { return Movie(build_movie({.in_moov = box("udta", boxes)})); }
Movie with_items(const ByteVector& items) { return with_user_data(full_box("meta", box("ilst", items))); }

TEST(Tags, FfmpegsItemsAreRead) {
  const Movie movie(
      made("tagged.m4a",
           "ffmpeg -f lavfi -i sine=d=1 -metadata title=Title -metadata artist=Artist -metadata album=Album "
           "-metadata album_artist=Band -metadata composer=Composer -metadata genre=Polka "
           "-metadata date=1999-05 -metadata track=3/12 -metadata disc=2/4 -metadata compilation=1 "
           "-metadata creation_time=2039-02-03T04:05:06Z \"$OUT\""));
  const zcmn_tag_block& tags = *movie.info.tags;
  std::string texts;
  for (const zcmn_tag_text& slot :
       {tags.title, tags.artist, tags.album, tags.album_artist, tags.composer, tags.genre, tags.date}) {
    texts += string_of(slot) + ";";
    EXPECT_EQ(slot.encoding, ZCMN_TEXT_UTF8);
  }
  // The date text comes from creation_time, while the year checked below comes from the date tag,
  // 1999-05.
  EXPECT_EQ(texts, "Title;Artist;Album;Band;Composer;Polka;2039 02 03;");
  // The length counts two bytes beyond the five of "Title".
  EXPECT_EQ(tags.title.length, 5U + 2);
  EXPECT_EQ(std::tuple(tags.year, tags.track, tags.total_tracks, tags.disc, tags.compilation),
            std::tuple(1999, 3, 12, 2, 1));
}

TEST(Tags, OtherTaggersFilesAreRead) {
  REQUIRE_VECTORS();
  const auto open = [](const std::string& name) { return Movie(vector_path("mp4/" + name)); };
  // ffprobe ends its value with a newline, which has to go before the texts can be equal.
  const auto probed = [](const std::string& name, const std::string& tag) {
    return output_of("ffprobe -v quiet -of default=nw=1:nk=1 -show_entries format_tags=" + tag + " " +
                     vector_path("mp4/" + name) + " | tr -d '\\n'");
  };
  for (const char* name : {"tags-itunes.m4a", "tags-xmp.m4a", "tags-short-trkn.m4a"}) {
    const Movie movie = open(name);
    EXPECT_EQ(string_of(movie.info.tags->title), probed(name, "title"));
    EXPECT_EQ(string_of(movie.info.tags->artist), probed(name, "artist"));
    EXPECT_EQ(string_of(movie.info.tags->genre), probed(name, "genre"));
  }
  EXPECT_EQ(open("tags-itunes.m4a").info.tags->picture_count, 1);
  EXPECT_EQ(open("tags-two-covers.m4a").info.tags->pictures[0].size, 79U);
  EXPECT_EQ(open("tags-two-covers.m4a").info.tags->pictures[0].kind, ZCMN_PICTURE_PNG);
  EXPECT_EQ(open("tags-multi-value.m4a").info.tags->artist.length, 11U + 2);
  EXPECT_EQ(open("tags-short-trkn.m4a").info.tags->total_tracks, 0);
  EXPECT_GT(open("tags-short-trkn.m4a").info.tags->track, 0);
  EXPECT_EQ(string_of(open("av-location.mp4").info.tags->location), "+40.680-074.500");
  EXPECT_EQ(string_of(open("tags-3gpp.3gp").info.tags->title), "Title");
  EXPECT_EQ(string_of(open("tags-3gpp.3gp").info.tags->album), "Test album");
  EXPECT_EQ(open("tags-3gpp.3gp").info.tags->genre.encoding, ZCMN_TEXT_UTF16BE);
  EXPECT_TRUE(open("tags-id3v2.mp4").info.tags->title.text);

  // The first call, without a buffer, asks for the length; the second fills a buffer of that size.
  // "meta" at offset 4 is the type of the first box in it, so the user data starts with that box's
  // size field.
  const Movie movie = open("tags-track-udta-first.mp4");
  int32_t length = 0;
  zmp4fd_get_udta(movie.get(), nullptr, &length);
  ByteVector user_data(length);
  zmp4fd_get_udta(movie.get(), user_data.data(), &length);
  EXPECT_TRUE(has_text(user_data, "meta", 4));
}

// Two codes, "wrt" and "com", fill the same composer slot, and there the later "d" replaces "b".
// For titles the later "c" is dropped.
TEST(Tags, TheFirstTitleAndTheLastComposerStay) {
  const Movie movie = with_items(item(signed_code("nam"), text("a")) + item(signed_code("wrt"), text("b")) +
                                 item(signed_code("nam"), text("c")) + item(signed_code("com"), text("d")));
  EXPECT_EQ(string_of(movie.info.tags->title) + string_of(movie.info.tags->composer), "ad");
}

TEST(Tags, AMetaBoxMayLackVersionAndFlags) {
  // With version and flags the handler starts four bytes later. A reader that skipped four bytes
  // in both forms would take the letters "hdlr" for a box size in the second.
  const ByteBuilder handler = box("hdlr", zeros(25));
  const ByteBuilder items = box("ilst", item(signed_code("nam"), text("a")));
  for (const ByteBuilder& meta : {full_box("meta", handler + items), box("meta", handler + items)})
    EXPECT_EQ(string_of(with_user_data(meta).info.tags->title), "a");
}

TEST(Tags, GenreNumbersCountFromOne) {
  // 0x11 is 17, so it names entry 16 of the ID3 list, which counts from zero. Zero and 149 have no
  // name. The four-byte and the five-byte value both end in 1, yet only the longer gives Blues, so
  // the last byte alone does not decide.
  const std::pair<ByteVector, std::string> cases[] = {
      {{0, 0x11}, "Reggae"}, {{9, 0, 0, 0, 1}, "Blues"}, {{0, 0}, ""}, {{0, 0, 0, 1}, ""}, {{149}, ""}};
  for (const auto& [value, name] : cases)
    EXPECT_EQ(string_of(with_items(item("gnre", value, 0)).info.tags->genre), name);
}

TEST(Tags, ATinyCoverEndsTheParse) {
  // The first two covers have 32 bytes each, the third has 20: it is not counted, and the title
  // behind it stays unread. All carry type 1, so the kinds expected here follow from the first
  // bytes of the picture.
  const Movie movie = with_items(item("covr", bytes({0xFF, 0xD8, 0xFF, 0xE1}) + zeros(28)) +
                                 item("covr", text("GIF89a") + zeros(26)) + item("covr", zeros(20)) +
                                 item(signed_code("nam"), text("lost")));
  const zcmn_tag_block& tags = *movie.info.tags;
  EXPECT_EQ(std::tuple(tags.picture_count, tags.pictures[0].kind, tags.pictures[1].kind),
            std::tuple(2, ZCMN_PICTURE_JPEG, ZCMN_PICTURE_OTHER));
  EXPECT_FALSE(tags.title.text);
}

TEST(Tags, ACoverIsNotCopied) {
  const ByteBuilder jpeg = bytes({0xFF, 0xD8, 0xFF, 0xE0}) + text("cover") + zeros(40);
  // Counts the heap blocks that an open movie holds; the result is computed before `movie` is
  // destroyed. An unknown item of the same size serves as the measure, so a block allocated for
  // the picture would show as a difference.
  const auto blocks_held = [](const ByteVector& items) {
    const int64_t before = Resources::in_use().heap_blocks;
    const Movie movie = with_items(items);
    return Resources::in_use().heap_blocks - before;
  };
  EXPECT_EQ(blocks_held(item("covr", jpeg)), blocks_held(item("xxxx", jpeg)));

  const Movie movie = with_items(item("covr", jpeg));
  const zcmn_tag_pic& cover = movie.info.tags->pictures[0];
  EXPECT_EQ(ByteVector(cover.data, cover.data + cover.size), jpeg);
}

TEST(Tags, BoxesWithoutADataBoxHoldTheirValues) {
  // The frame size 5 is one encoding byte plus the four characters "(13)". This number counts from
  // zero, unlike that of a gnre item, and so gives Pop.
  const ByteBuilder frame = text("TCON").u32be(5).u16be(0).u8(0).text("(13)");
  const ByteBuilder id3 = text("ID3") + bytes({3, 0, 0}) + words({frame.size()}) + frame;
  // The album has a 16-bit length and a 16-bit language before its text, hence 5 << 16. The title
  // has a language, a byte order mark and one UTF-16 letter: the mark sets the encoding and is
  // left out of the length, which is 2 bytes plus 2.
  const Movie movie =
      with_user_data(box(signed_code("alb"), words({5 << 16}).text("Album")) +
                     full_box("titl", bytes({0, 0, 0xFF, 0xFE, 'T', 0})) +
                     full_box("yrrc", ByteBuilder().u16be(2004)) + full_box("ID32", zeros(2) + id3));
  const zcmn_tag_block& tags = *movie.info.tags;
  EXPECT_EQ(string_of(tags.album) + string_of(tags.title) + string_of(tags.genre), "AlbumTPop");
  EXPECT_EQ(std::tuple(tags.title.encoding, tags.title.length, tags.year),
            std::tuple(ZCMN_TEXT_UTF16LE, 4, 2004));
}

TEST(Tags, TheMakersBoxesAreRead) {
  const ByteBuilder maker_tags =
      box("zwtr", words({7})) + box("zvss", words({1, 2})) + box("zcid", words({3, 4}));
  const Movie movie = with_user_data(full_box("zmta", maker_tags) + box("zmrd", text("PALEMOSS")));
  std::array<uint32_t, 4> values{};
  zmp4fd_get_info_xtag(movie.get(), values.data());
  // The two words of zcid come out in reverse order, and the second value stays 0 although zvss
  // holds 1 and 2.
  EXPECT_EQ(values, (std::array<uint32_t, 4>{7, 0, 4, 3}));
  // Starting from 9 shows that the call writes the flag. The second call must then turn 1 into 0,
  // as one character too many spoils the match.
  uint32_t flag = 9;
  zmp4fd_is_zmrd(movie.get(), &flag);
  EXPECT_EQ(flag, 1U);
  zmp4fd_is_zmrd(with_user_data(box("zmrd", text("PALEMOSS!"))).get(), &flag);
  EXPECT_EQ(flag, 0U);
}

TEST(Tags, XmpMarksSphericalVideo) {
  // These 16 bytes are the extended type that begins the payload of a uuid box. The box lies
  // behind moov, so the reader has to go on past the movie to find it. With the last letter
  // missing there is no tag block at all.
  const ByteBuilder xmp = words({0xbe7acfcb, 0x97a942e8, 0x9c719994, 0x91e3afac});
  EXPECT_FALSE(Movie(build_movie({.after_moov = box("uuid", xmp + text("<x>360Vid"))})).info.tags);
  EXPECT_EQ(Movie(build_movie({.after_moov = box("uuid", xmp + text("<x>360Vide"))})).info.tags->spherical,
            1);
}

}  // namespace
}  // namespace vemo::test
