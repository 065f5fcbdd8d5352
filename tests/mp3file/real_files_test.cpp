// Tags and headers that other programs wrote.

#include <functional>
#include <map>
#include <sstream>

#include "common/id3_header.h"
#include "reading.h"
#include "support/byte_builder.h"
#include "support/fixtures.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

// Files that hold only a tag, perhaps cut short, get zeros up to the tag's end and audio.
ByteVector playable(const std::string& path) {
  ByteVector bytes = read_file(path);
  if (Mp3File(bytes).error == ZMP123FD_OK) return bytes;
  const int64_t missing = id3::is_header(bytes) ? int64_t{id3::tag_length(bytes)} - int64_t(bytes.size()) : 0;
  return ByteBuilder()
      .append(bytes)
      .fill(std::max<int64_t>(missing, 0))
      .append(read_file(vector_path("id3/silence-44-s-mpeg25.mp3")));
}

Mp3File open_vector(const std::string& name) { return Mp3File(playable(vector_path("id3/" + name))); }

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
      {"duplicate_id3v2.mp3", &Tags::title, "TitleXXXX", 7, 11, 1991, 1},
      {"image-text-encoding.mp3", &Tags::title, "image-encoding", 0, 0, 0, 1},
      {"multiple_images.mp3", &Tags::lyricist, "", 0, 0, 0, 6},
      {"utf16be.mp3", &Tags::title, "52-girls", 6, 0, 1981, 0},
      {"utf-8-id3v2.mp3", &Tags::title, "Gran día", 1, 21, 2003, 0},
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

// A text slot in UTF-8, as ffprobe prints it.
std::string utf8(const zcmn_tag_text& slot) {
  const Bytes bytes(slot.text, slot.length);
  std::string text;
  const auto append = [&](uint32_t code) {
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
    } else {
      text += {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
               static_cast<char>(0x80 | (code & 0x3F))};
    }
  };
  if (slot.encoding == ZCMN_TEXT_UTF8) return std::string(text_of(bytes));
  if (slot.encoding == ZCMN_TEXT_LATIN1) {
    for (const uint8_t byte : bytes) append(byte);
    return text;
  }
  const bool big_endian = slot.encoding == ZCMN_TEXT_UTF16BE;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)  // no text of these files lies beyond the first plane
    append(big_endian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]);
  return text;
}

struct TagSummary {
  std::string title, artist, album, genre;
  int year = 0, track = 0, disc = 0, pictures = 0;
  auto operator<=>(const TagSummary&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TagSummary& tags) {
  return out << "{" << tags.title << "|" << tags.artist << "|" << tags.album << "|" << tags.genre << "|"
             << tags.year << "|" << tags.track << "|" << tags.disc << "|" << tags.pictures << "}";
}

TagSummary summary_of(const zcmn_tag_block& tags) {
  return {utf8(tags.title), utf8(tags.artist), utf8(tags.album), utf8(tags.genre),
          tags.year,        tags.track,        tags.disc,        tags.picture_count};
}

// A date gives its year, and "7/11" the number 7.
TagSummary probed(const std::string& path) {
  const std::string probe = "ffprobe -v quiet -of default=nw=1 '" + path + "' -show_entries ";
  std::istringstream lines(output_of(probe + "format_tags=title,artist,album,genre,date,track,disc"));
  TagSummary tags;
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    const int number = std::atoi(value.c_str());
    if (key == "TAG:title") tags.title = value;
    if (key == "TAG:artist") tags.artist = value;
    if (key == "TAG:album") tags.album = value;
    if (key == "TAG:genre") tags.genre = value;
    if (key == "TAG:date") tags.year = std::atoi(value.substr(0, 4).c_str());
    if (key == "TAG:track") tags.track = number;
    if (key == "TAG:disc") tags.disc = number;
  }
  const std::string pictures = output_of(probe + "stream_disposition=attached_pic");
  tags.pictures = static_cast<int>(std::ranges::count(pictures, '1'));
  return tags;
}

TEST(Mp3Files, TagsAgreeWithFfprobe) {
  REQUIRE_VECTORS();
  // Where we differ, what we read instead, and why.
  const std::map<std::string, std::function<void(TagSummary&)>> differences = {
      // ffprobe shows a byte that is no UTF-8 as U+FFFD; the text is kept as it is stored.
      {"excessive_alloc.mp3", [](TagSummary& tags) { tags.album = "Music\x9Cof the Sun"; }},
      // ffprobe looks for no tag behind the random bytes at the start; the sync meets it there.
      {"garbage.mp3",
       [](TagSummary& tags) {
         tags.title = "Title A";
         tags.artist = "Artist A";
       }},
      // "(255)" refers to no genre of the list, and gives none.
      {"id3_genre_id_out_of_bounds.mp3", [](TagSummary& tags) { tags.genre = ""; }},
      // ffprobe gives the disc frame of version 2.2, TPA, no name.
      {"itunes10.mp3", [](TagSummary& tags) { tags.disc = 1; }},
      // The frame sizes of an unsynchronised version 2.3 tag count the plain bytes: each frame starts where
      // the one before it ends once the inserted zero bytes are gone. ffprobe counts the stored bytes, cuts
      // the title short by its one inserted zero and loses the frames after it.
      {"unsynch.id3",
       [](TagSummary& tags) {
         tags = {"My babe just cares for me", "Nina Simone", "100% Jazz", "", 0, 3, 0, 0};
       }},
  };
  std::vector<std::string> paths = vector_paths("id3", "3");
  paths.push_back(vector_path("wild/id3v24-flagged-frames.mp3"));
  for (const std::string& path : paths) {
    const std::string name = path.substr(path.rfind('/') + 1);
    SCOPED_TRACE(name);
    const ByteVector bytes = playable(path);
    const Mp3File mp3(bytes);
    const TagSummary ours = mp3.info.tags ? summary_of(*mp3.info.tags) : TagSummary();
    const TagSummary theirs = probed(saved(name, bytes));
    TagSummary expected = theirs;
    if (const auto difference = differences.find(name); difference != differences.end()) {
      difference->second(expected);
      EXPECT_NE(expected, theirs);
    }
    EXPECT_EQ(ours, expected);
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
