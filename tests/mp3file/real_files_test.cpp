// Tags and headers that other programs wrote.

#include "reading.h"
#include "support/byte_builder.h"
#include "support/fixtures.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

// Files that hold only a tag, perhaps cut short, get padding and audio.
Mp3File open_vector(const std::string& name) {
  const ByteVector bytes = read_file(vector_path("id3/" + name));
  if (Mp3File(bytes).error == ZMP123FD_OK) return Mp3File(bytes);
  return Mp3File(ByteBuilder().append(bytes).fill(120'000).append(
      read_file(vector_path("id3/silence-44-s-mpeg25.mp3"))));
}

// Without zero bytes, which makes ASCII of UTF-16.
std::string plain(const zcmn_tag_text& slot) {
  std::string text(text_of({slot.text, slot.length}));
  std::erase(text, '\0');
  return text;
}

TEST(Mp3Files, YieldTheirTags) {
  REQUIRE_VECTORS();
  using Tags = zcmn_tag_block;
  const struct {
    const char* file;
    zcmn_tag_text Tags::*slot;
    const char* text;
    int track;
    int total_tracks;
    int year;
    int pictures;
  } cases[] = {
      {"silence-44-s-v1.mp3", &Tags::title, "Silence", 2, 0, 2004, 0},
      {"silence-44-s.mp3", &Tags::artist, "piman", 2, 10, 2004, 0},
      {"itunes10.mp3", &Tags::title, "iTunes10MP3", 1, 10, 2011, 1},
      {"vbri.mp3", &Tags::artist, "Basshunter", 1, 0, 2007, 0},
      {"duplicate_id3v2.mp3", &Tags::title, "TitleXXXX", 7, 11, 0, 1},
      {"image-text-encoding.mp3", &Tags::title, "image-encoding", 0, 0, 0, 1},
      {"multiple_images.mp3", &Tags::lyricist, "", 0, 0, 0, 6},
      {"utf16be.mp3", &Tags::title, "52-girls", 6, 0, 0, 0},  // its year is in a TDRC frame
      {"utf-8-id3v2.mp3", &Tags::title, "Gran día", 1, 21, 0, 0},
      {"id3_genre_id_out_of_bounds.mp3", &Tags::genre, "", 0, 0, 0, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.file);
    const Mp3File mp3 = open_vector(test.file);
    ASSERT_NE(mp3.info.tags, nullptr);
    const Tags& tags = *mp3.info.tags;
    EXPECT_EQ(plain(tags.*test.slot), test.text);
    EXPECT_EQ(tags.track, test.track);
    EXPECT_EQ(tags.total_tracks, test.total_tracks);
    EXPECT_EQ(tags.year, test.year);
    EXPECT_EQ(tags.picture_count, test.pictures);
  }
}

TEST(Mp3Files, WithAHeaderFrameHaveTheDurationThatFfprobeGives) {
  REQUIRE_VECTORS();
  for (const std::string file :
       {"vbri.mp3", "lame_vbr.mp3", "vbr_xing_header_2channel.mp3", "silence-44-s-mpeg25.mp3"}) {
    SCOPED_TRACE(file);
    const Mp3File mp3 = open_vector(file);
    const double seconds = std::stod(output_of("ffprobe -v quiet -show_entries format=duration -of csv=p=0 " +
                                               vector_path("id3/" + file)));
    EXPECT_EQ(mp3.info.is_vbr, 1);
    EXPECT_NEAR(mp3.info.duration / 1e7, seconds, 0.06);  // the header's own frame is not counted here
  }
}

TEST(Mp3Files, AreAllReadToTheirEnd) {
  REQUIRE_VECTORS();
  const LeakCheck leak_check;
  for (const std::string& path : vector_paths("id3", "3")) {
    SCOPED_TRACE(path);
    Mp3File mp3 = open_vector(path.substr(path.rfind('/') + 1));
    EXPECT_EQ(mp3.error, ZMP123FD_OK);
    mp3.count_frames();
  }
}

}  // namespace
}  // namespace vemo::test
