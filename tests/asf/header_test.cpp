/*
 * Builds ASF headers object by object and checks what the demuxer reports about them: tags,
 * protection, stream formats and extended properties, and which damage it refuses. The helpers
 * below produce header objects as bytes, AsfFile wraps them into a file, and Opened keeps that
 * file in memory while a demuxer reads it. Most header tests need no packets, since creating the
 * demuxer already fills info and error. The Handles tests then cover the C interface itself: bad
 * arguments, the life of a stream handle and failing allocations.
 */
#include <string>

#include "asf/builder.h"
#include "asf/reading.h"
#include "support/memory_file.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

using namespace std::literals;

// The order of the bases matters. MemoryFile is built first, so its table() is ready when Demuxer
// opens the file, and it is destroyed last, after the demuxer's handle has been released.
struct Opened : MemoryFile, Demuxer {
  explicit Opened(const ByteBuilder& objects, const ByteBuilder& trailer = {})
      : MemoryFile(AsfFile{objects, {}, trailer}.bytes()), Demuxer(table()) {}

  std::string codec_data(int index) const {
    uint32_t size = 0;
    // Called twice: without a buffer it only reports the size, which then sizes the buffer for the
    // second call.
    EXPECT_EQ(zwmfd_get_format(handle.get(), index, nullptr, &size), ZWMF_OK);
    ByteVector data(size);
    zwmfd_get_format(handle.get(), index, data.data(), &size);
    return std::string(text_of(data));
  }
};

struct Attribute {
  std::string_view name;
  ByteBuilder value;
  // The ASF data type of the value: here 0 goes with UTF-16 text, 1 with bytes, 3 with a 32-bit
  // and 5 with a 16-bit number. It has to match how value was built.
  uint16_t type = 0;
};

ByteBuilder descriptors(const std::vector<Attribute>& attributes) {
  ByteBuilder body = ByteBuilder().u16le(attributes.size());
  for (const auto& [name, value, type] : attributes) {
    // Lengths are in bytes and include the terminator, so the name "W" is stated as 4. The value
    // length has 16 bits here, unlike in records().
    body.u16le(utf16(name).size()).append(utf16(name)).u16le(type).u16le(value.size()).append(value);
  }
  return object(ZWMF_GUID_EXTENDED_CONTENT_DSC, body);
}

ByteBuilder records(const uint8_t* object_type, const std::vector<Attribute>& attributes) {
  ByteBuilder body = ByteBuilder().u16le(attributes.size());
  for (const auto& [name, value, type] : attributes) {
    // Metadata records put both lengths before the name and the value, and give the value length
    // 32 bits. The leading 4 bytes take the place of the language index and the stream number.
    body.fill(4).u16le(utf16(name).size()).u16le(type).u32le(value.size()).append(utf16(name)).append(value);
  }
  return object(object_type, body);
}

Attribute picture(std::string_view data) {
  // The picture's size comes before its MIME type and description, and the data follows their
  // terminators. The description is empty, so it is just a terminator.
  return {"WM/Picture", ByteBuilder().u8(3).u32le(data.size()).append(utf16("image/x")).u16le(0).text(data),
          1};
}

ByteBuilder sized(std::string_view text) { return ByteBuilder().u32le(text.size()).text(text); }
// The length is in bytes, so results can be compared with utf16(), terminator included.
ByteVector stored(const zcmn_tag_text& tag) { return {tag.text, tag.text + tag.length}; }
std::string_view stored(const zwmfd_bytes& field) { return text_of({field.data, field.length}); }

ByteBuilder tagged() {
  // The values "no" belong to names that merely begin like a known one (WM/AlbumArtistSortOrder,
  // WM/GenreID) or are a mere beginning of one (W); none of them may turn up in the tags. WM/Genre
  // comes twice, and the later "new" must win over "old". The Content Description states five
  // lengths before its texts, here 4, 0, 4 and two more.
  return audio_stream()
      .append(object(ZWMF_GUID_CONTENT_DSC,
                     ByteBuilder().u16le(4).u16le(0).u16le(4).fill(4).append(utf16("T")).append(utf16("c"))))
      .append(descriptors({{"WM/Genre", utf16("old")},
                           {"WM/AlbumTitle", utf16("album")},
                           {"WM/AlbumArtist", utf16("band")},
                           {"WM/AlbumArtistSortOrder", utf16("no")},
                           {"WM/Empty", {}},
                           {"W", utf16("no")},
                           {"WM/TrackNumber", utf16("12/20")},
                           {"WM/PartOfSet", ByteBuilder().u16le(2), 5},
                           picture("GIF89a")}))
      .append(header_extension(
          records(ZWMF_GUID_METADATA, {{"WM/Genre", utf16("new")}, {"WM/GenreID", utf16("no")}})
              .append(records(ZWMF_GUID_METADATA_LIB, {{"WM/Year", ByteBuilder().u32le(1999), 3}}))))
      .append(records(ZWMF_GUID_METADATA, {{"WM/Composer", utf16("c")}, {"WM/Writer", utf16("w")}}))
      .append(records(ZWMF_GUID_METADATA_LIB,
                      {{"WM/OriginalLyricist", utf16("l")}, {"WM/OriginalReleaseYear", utf16("1950")}}));
}

ByteBuilder protected_audio() {
  // The last two bytes of the extra data, 0x62 and 0x01, are the real format tag 0x162 in
  // little-endian order; only "abc" before them is codec data.
  return audio_stream(1, wave_format(0x5052, "abc\x62\x01"))
      .append(object(ZWMF_GUID_CONTENT_ENCRYPTION,
                     sized("secret").append(sized("DRM")).append(sized("key")).append(sized("url"))))
      .append(object(ZWMF_GUID_EXTENDED_CONTENT_ENCRYPTION, sized("extended")))
      .append(object(ZWMF_GUID_PROTECTION_SYSTEM_IDENTIFIER, ByteBuilder().fill(20).append(sized("system"))));
}

TEST(Header, TagsComeFromEveryObjectThatHasThem) {
  // An attribute that fills no tag leaves the whole block null instead of empty.
  EXPECT_EQ(Opened(audio_stream().append(descriptors({{"WM/Other", utf16("x")}}))).info.tags, nullptr);

  const Opened file(tagged());
  ASSERT_NE(file.info.tags, nullptr);
  const zcmn_tag_block& tags = *file.info.tags;
  EXPECT_EQ(tags.title.encoding, ZCMN_TEXT_UTF16LE);
  const std::pair<zcmn_tag_text, std::string_view> texts[] = {
      {tags.title, "T"},    {tags.album, "album"}, {tags.album_artist, "band"}, {tags.genre, "new"},
      {tags.composer, "c"}, {tags.lyricist, "w"},  {tags.author, "l"},          {tags.date, "1950"}};
  for (const auto& [tag, text] : texts) EXPECT_EQ(stored(tag), utf16(text)) << text;
  // The album artist "band" must not be taken for the artist.
  EXPECT_EQ(tags.artist.text, nullptr);
  // The track is the part of "12/20" before the slash. The disc comes from a 16-bit value and the
  // year from a 32-bit one, while the date above is the text of another attribute.
  EXPECT_EQ(std::tuple(tags.track, tags.disc, tags.year, tags.picture_count), std::tuple(12, 2, 1999, 1));
  EXPECT_EQ(text_of({tags.pictures[0].data, tags.pictures[0].size}), "GIF89a");
  EXPECT_EQ(tags.pictures[0].kind, ZCMN_PICTURE_GIF);
}

TEST(Header, ASeventeenthPictureIsPassedOver) {
  std::vector<Attribute> attributes(17, picture("BM"));
  // Placed after the surplus picture, to show that reading goes on past it instead of stopping.
  attributes.push_back({"WM/Year", utf16("2001")});
  const Opened file(audio_stream().append(descriptors(attributes)));
  EXPECT_EQ(file.info.tags->picture_count, 16);
  EXPECT_EQ(file.info.tags->year, 2001);
}

TEST(Header, ProtectedStreamsShowTheirRealFormat) {
  // For video the real code is the last four bytes of the extra data, so "xyWMV3" splits into the
  // codec data "xy" and the code WMV3.
  const Opened file(protected_audio().append(video_stream(2, video_format("PRDY", "xyWMV3"))));
  EXPECT_EQ(file.info.format[0], 0x162U);
  EXPECT_EQ(file.codec_data(0), "abc");
  EXPECT_EQ(file.info.format[1], fourcc("WMV3"));
  EXPECT_EQ(file.codec_data(1), "xy");
  const zwmfd_protection_info& protection = *file.info.protection;
  // One bit for each of the three protection objects that protected_audio() writes.
  EXPECT_EQ(protection.flags, 7U);
  EXPECT_EQ(
      std::tuple(stored(protection.secret_data), stored(protection.key_id), stored(protection.license_url),
                 stored(protection.extended_data), stored(protection.system_data)),
      std::tuple("secret", "key", "url", "extended", "system"));

  EXPECT_EQ(Opened(audio_stream()).info.protection, nullptr);
  // The encryption bit in the stream's own flags is enough, with no protection object in the
  // header.
  EXPECT_NE(Opened(audio_stream(0x8001)).info.protection, nullptr);
}

TEST(Header, ExtendedPropertiesFindTheirStreamByNumber) {
  // Three entries, each with a language index, a length in bytes and a text. The first u32le(0) is
  // a whole entry with an empty name, so the name reported must be the first that isn't empty,
  // "a".
  const ByteBuilder names =
      ByteBuilder().u32le(0).u16le(0).u16le(2).text("a\0"sv).u16le(0).u16le(2).text("b\0"sv);
  ByteBuilder languages = ByteBuilder().u16le(3);
  for (const std::string_view tag : {"zu", "en-us", "xx"}) languages.u8(utf16(tag).size()).append(utf16(tag));
  // The extensions come before the streams they describe, in another order, and the language list
  // comes after the indexes into it. So neither can be resolved by what has been read up to that
  // point.
  const Opened file(
      header_extension(
          Extended{.number = 9, .max_object_size = 400, .tail = audio_stream(9)}
              .bytes()
              .append(Extended{.number = 4, .time_per_frame = 333'667}.bytes())
              .append(Extended{.number = 3, .language = 3}.bytes())
              .append(Extended{.number = 2, .language = 2}.bytes())
              .append(Extended{.max_object_size = 640, .language = 1, .names = 3, .tail = names}.bytes())
              .append(object(ZWMF_GUID_LANGUAGE_LIST, languages)))
          .append(audio_stream(1))
          .append(audio_stream(2))
          .append(audio_stream(3))
          .append(video_stream(4))
          .append(stream_properties(ZWMF_GUID_MEDIA_COMMAND, 5, {})));
  // Stream 9 is known only from the Stream Properties inside its extension, which come first.
  ASSERT_EQ(file.info.stream_count, 6);
  // Streams 9, 1, 2 and 3. Stream 9 is index 0, so in this file streams 1 to 5 are found at the
  // index equal to their number.
  EXPECT_EQ(file.info.audio_count, 4);
  EXPECT_EQ(file.info.kind[5], uint32_t{ZWMF_STREAM_COMMAND});
  EXPECT_EQ(std::tuple(file.audio(0).buffer_size, file.audio(0).sample_rate), std::tuple(400U, 44100U));

  const zwmfds_aud_info first = file.audio(1);
  EXPECT_EQ(first.buffer_size, 640U);
  EXPECT_EQ(text_of({first.name, first.name_length}), "a\0"sv);
  // Index 1 is "en-us". Stream 2 has index 2, the unknown "xx", and becomes "und"; index 3 of
  // stream 3 falls back to the first entry, "zu".
  EXPECT_EQ(first.language, fourcc("eng\0"));
  EXPECT_EQ(file.audio(2).language, fourcc("und\0"));
  EXPECT_EQ(file.audio(3).language, fourcc("zul\0"));  // an index beyond the list
  zwmfd_vid_info video;
  ASSERT_EQ(zwmfd_get_info_vid(file.handle.get(), 4, &video), ZWMF_OK);
  // 10'000'000 / 333'667 is 29.97, rounded to 30. The 80'000 bits per second that Extended states
  // are 10'000 bytes.
  EXPECT_EQ(std::tuple(video.frames_per_second, video.bytes_per_second), std::tuple(30U, 10'000U));
}

TEST(Header, LengthsThatLeaveTheirObjectAreRefused) {
  ByteBuilder short_audio = wave_format();
  // One byte less than the 18 that precede the extra data.
  short_audio.resize(17);
  ByteBuilder short_video = video_format();
  // Ends inside the four-character code, which takes bytes 27 to 30.
  short_video.resize(30);
  // An object size must cover its own 24 bytes and stay inside its parent, so 23, 0 and 25 fail. A
  // protected format needs room for the real one: 2 bytes for audio, where "a" has 1, and 4 for
  // video, where "abc" has 3. The length 0xFFFFFFFF catches sums in 32 bits, as 4 + 0xFFFFFFFF
  // would wrap to 3.
  const ByteBuilder cases[] = {
      guid(ZWMF_GUID_CODEC_LIST).u64le(23),
      header_extension(guid(ZWMF_GUID_CODEC_LIST).u64le(0)),
      header_extension(guid(ZWMF_GUID_CODEC_LIST).u64le(25)),
      header_extension(Extended{.names = 1}.bytes()),
      audio_stream(2, short_audio),
      audio_stream(2, wave_format(0x5052, "a")),
      video_stream(2, short_video),
      video_stream(2, video_format("PRDY", "abc")),
      descriptors({{"WM/Picture", ByteBuilder().u8(3).u32le(3).text("BM")}}),
      descriptors({{std::string(126, 'x'), {}}}),
      object(ZWMF_GUID_METADATA, ByteBuilder().u16le(1).fill(8).u32le(1)),
      object(ZWMF_GUID_EXTENDED_CONTENT_ENCRYPTION, ByteBuilder().u32le(0xFFFFFFFF)),
  };
  for (const ByteBuilder& bad : cases) {
    // A good stream comes first, so the error can't be due to a file without streams, which is
    // refused on its own below.
    EXPECT_EQ(Opened(audio_stream().append(bad)).error, ZWMF_MALFORMED) << "case " << &bad - cases;
  }
  EXPECT_EQ(Opened({}).error, ZWMF_MALFORMED);
}

TEST(Header, HarmlessOdditiesAreAccepted) {
  // These objects follow the packets. A size of 0 is tolerated here, though the same object inside
  // the header extension is refused.
  for (const ByteBuilder& trailer :
       {guid(ZWMF_GUID_CODEC_LIST).u64le(0), guid(ZWMF_GUID_CODEC_LIST).u64le(24),
        object(ZWMF_GUID_SIMPLE_INDEX, {}), simple_index({})}) {
    EXPECT_EQ(Opened(audio_stream(), trailer).error, ZWMF_OK);
  }
  // The format states 4 extra bytes and holds 3; the codec data is cut to what is there.
  ByteBuilder overstated = wave_format(0x161, "abcd");
  overstated.pop_back();
  EXPECT_EQ(Opened(audio_stream(1, overstated)).codec_data(0), "abc");
  ByteBuilder many;
  // One stream more than info can list. The last is left out and the file still opens.
  for (int number = 1; number <= 33; ++number) many.append(audio_stream(number));
  EXPECT_EQ(Opened(many).info.stream_count, 32);
}

TEST(Handles, AreChecked) {
  Opened file(audio_stream());
  zwmfd_ctx* demuxer = file.handle.get();
  zwmfds_aud_info audio;
  zwmfd_vid_info video;
  uint32_t size = 0;
  int32_t error = 1;
  // Without a demuxer even the error is left alone, so it keeps its starting 1.
  EXPECT_EQ(zwmfds_open(nullptr, 0, &error), nullptr);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(zwmfd_get_format(demuxer, -1, nullptr, &size), ZWMF_BAD_ARGUMENT);
  EXPECT_EQ(zwmfd_get_info_aud(demuxer, 1, &audio), ZWMF_BAD_ARGUMENT);
  EXPECT_EQ(zwmfds_get_info_aud(nullptr, &audio), ZWMF_BAD_ARGUMENT);

  zwmfds_ctx* stream = zwmfds_open(demuxer, 0, &error);
  EXPECT_EQ(zwmfds_get_info_aud(stream, &audio), ZWMF_OK);
  EXPECT_EQ(audio.has_index, 1U);
  EXPECT_EQ(zwmfds_get_info_vid(stream, &video), ZWMF_BAD_ARGUMENT);
  // A stream can be open only once at a time; the second attempt fails and leaves the first handle
  // usable.
  EXPECT_EQ(zwmfds_open(demuxer, 0, &error), nullptr);
  EXPECT_EQ(error, ZWMF_BAD_ARGUMENT);
  zwmfds_close(stream);
  // The closed handle still answers, with an error, because its memory stays with the demuxer.
  // Reopening below returns the same pointer.
  EXPECT_EQ(zwmfds_get_format(stream, nullptr, &size), ZWMF_FAILED);

  // Opening a stream reads the start of the file again, so damage done after the demuxer was
  // created is noticed. The second XOR restores the byte.
  file.bytes[0] ^= 1;
  EXPECT_EQ(zwmfds_open(demuxer, 0, &error), nullptr);
  EXPECT_EQ(error, ZWMF_MALFORMED);
  file.bytes[0] ^= 1;
  EXPECT_EQ(zwmfds_open(demuxer, 0, &error), stream);
  // The stream is still open here; deleting the demuxer must release its file handle too.
  file.handle.reset();
  EXPECT_EQ(file.open_handles, 0);
}

TEST(Handles, MissingArgumentsAreRefused) {
  const MemoryFile bytes(AsfFile{audio_stream(), {packet({.data = "a"})}}.bytes());
  zwmfd_file_info info{};
  int32_t error = 0;
  EXPECT_EQ(zwmfd_create(nullptr, nullptr, &info, &error), nullptr);
  EXPECT_EQ(error, ZWMF_BAD_ARGUMENT);
  EXPECT_EQ(zwmfd_create(bytes.table(), nullptr, nullptr, &error), nullptr);
  EXPECT_EQ(error, ZWMF_BAD_ARGUMENT);

  StreamReader stream(bytes.table());
  int64_t time = 0;
  uint8_t buffer[8];
  EXPECT_EQ(zwmfd_get_info_aud(stream.demuxer.handle.get(), 0, nullptr), ZWMF_BAD_ARGUMENT);
  EXPECT_EQ(zwmfds_get_info_aud(stream.handle, nullptr), ZWMF_BAD_ARGUMENT);
  // The missing length is the fault here; the sample info may be null, as next_length() in the
  // packet tests relies on.
  EXPECT_EQ(zwmfds_get_frm(stream.handle, buffer, sizeof buffer, nullptr, &time, &time, nullptr),
            ZWMF_BAD_ARGUMENT);
  EXPECT_EQ(zwmfds_seek(stream.handle, &time, nullptr, ZWMF_SEEK_TIME), ZWMF_BAD_ARGUMENT);
  EXPECT_EQ(zwmfds_seek(stream.handle, nullptr, &time, ZWMF_SEEK_CLOSEST_KEY), ZWMF_BAD_ARGUMENT);
  EXPECT_EQ(stream.rest(), (Objects{{0, {'a'}}}));  // none of them moved the stream

  zwmf_guid guid{};
  // A call with either pointer null must simply return.
  zwmf_get_guid(&guid, ZWMF_GUID_DATA);
  zwmf_get_guid(nullptr, ZWMF_GUID_DATA);
  zwmf_get_guid(&guid, nullptr);
  EXPECT_EQ(zwmf_cmp_guid(&guid, &guid), 1);
  EXPECT_EQ(zwmf_cmp_guid(&guid, nullptr), 0);
  EXPECT_EQ(zwmf_cmp_guid(nullptr, &guid), 0);
}

TEST(Handles, SurviveEveryFailedAllocation) {
  // Tags, protection, extended properties and an index are all present, so that opening reaches
  // the allocations made for each. The lambda only opens the stream and reads no object.
  const MemoryFile file(
      AsfFile{protected_audio().append(tagged()).append(header_extension(Extended().bytes())),
              {packet(Piece()), packet({.data = "a"})},
              simple_index({1, 1, 1, 1, 1})}
          .bytes());
  EXPECT_GT(fail_each_allocation([&] { StreamReader stream(file.table()); }), 20);
}

}  // namespace
}  // namespace vemo::test
