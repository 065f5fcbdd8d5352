// The box walk, the track limits and the sample descriptions, on files built byte by byte.

#include "mp4/mp4_support.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

const ByteBuilder code = words({1});

Movie with_track(const TrackParts& track, const std::string& brand = "isom") {
  return Movie(build_movie({.brand = brand, .tracks = {track}}));
}

// The boxes go between `ftyp` and `mdat`.
int tracks_behind(const ByteVector& boxes) {
  ByteBuilder file = build_movie({});
  file.insert(file.begin() + 16, boxes.begin(), boxes.end());
  return Movie(file).info.track_count;
}

TEST(BoxWalk, EndsAtBoxesThatCannotBe) {
  EXPECT_EQ(tracks_behind(words({1}).text("free").u64be(17).u8(0)), 1);
  EXPECT_EQ(tracks_behind(words({1}).text("moof").u64be(0)), 0);
  EXPECT_EQ(tracks_behind(words({1}).text("free").u64be(UINT64_MAX - 7)), 0);
  EXPECT_EQ(tracks_behind(words({7}).text("free")), 0);
  EXPECT_EQ(tracks_behind(words({0}).text("free")), 0);
  EXPECT_EQ(tracks_behind(box("uuid", zeros(15))), 0);
  EXPECT_EQ(Movie(ByteVector()).info.track_count, 0);
}

TEST(BoxWalk, PassesOverAtMost8193UnknownBoxes) {
  ByteBuilder boxes;
  for (int i = 0; i < 8193; ++i) boxes.append(box("free"));
  EXPECT_EQ(tracks_behind(boxes), 1);
  EXPECT_EQ(tracks_behind(boxes + box("free")), 0);
}

TEST(BoxWalk, GoesOnBehindTheContainerOfABoxThatIsTooLong) {
  const TrackParts damaged{.more_tables = words({1 << 20}).text("stss")};
  EXPECT_EQ(Movie(build_movie({.tracks = {damaged, {}}})).info.track_count, 2);
}

TEST(Demuxer, BrandsTellWhetherAFileIsFragmented) {
  const std::pair<std::string, int> cases[] = {{"isomdash", ZMP4FD_BRAND_DASH},
                                               {"piff0000dash", ZMP4FD_BRAND_PIFF},
                                               {"isom0000aaaabbbbccccpiff", ZMP4FD_BRAND_PIFF},
                                               {"isom0000aaaabbbbccccddddXXXXpiff", ZMP4FD_BRAND_PLAIN},
                                               {"isom0000aaaabbbbccccddddiso6dash", ZMP4FD_BRAND_DASH}};
  for (const auto& [brands, expected] : cases)
    EXPECT_EQ(Movie(box("ftyp", text(brands))).info.brand, expected) << brands;
}

TEST(Demuxer, DropsTracksBeyondItsLimits) {
  MovieParts parts{.tracks = {}};
  parts.tracks.insert(parts.tracks.end(), 2, {.handler = "vide", .entry = visual_entry("s263")});
  parts.tracks.insert(parts.tracks.end(), 17, {});
  parts.tracks.insert(parts.tracks.end(), 1, {.handler = "hint"});
  parts.tracks.insert(parts.tracks.end(), 17, {.handler = "sbtl", .entry = box("tx3g", zeros(38))});
  const zmp4fd_file_info info = Movie(build_movie(parts)).info;
  EXPECT_EQ(std::tuple(info.track_count, info.video_count, info.audio_count, info.text_count),
            std::tuple(32, 1, 16, 15));
  EXPECT_EQ(info.kinds[31], ZMP4FD_STREAM_TEXT);
  EXPECT_EQ(info.layout_count, ZMP4FD_MAX_LAYOUT_ENTRIES);
}

TEST(Demuxer, KeepsEveryTrackOrFailsForWantOfMemory) {
  const ByteBuilder file = build_movie({.tracks = {{}, {}, {}}});
  fail_each_allocation([&] {
    const MemoryFile memory(file);
    zmp4fd_file_info info{};
    int32_t error = 99;
    const Scoped<zmp4fd_ctx, zmp4fd_delete> movie(zmp4fd_create(memory.table(), 0, &info, &error));
    if (movie) {
      EXPECT_EQ(info.track_count, 3);
    } else {
      EXPECT_EQ(error, ZMP4FD_NO_MEMORY);
    }
  });
}

TEST(Demuxer, AVideoTrackWithoutKeyFramesStopsSeekingInLaterTracks) {
  const TrackParts audio{.samples = {{1}, {2}, {3}}};
  const Movie movie(
      build_movie({.tracks = {audio, {.handler = "vide", .entry = visual_entry("j420")}, audio}}));
  EXPECT_FALSE(movie.info.seekable);
  EXPECT_EQ(movie.open(0).seek(1'500'000), 1'000'000);
  EXPECT_EQ(movie.open(2).seek(1'500'000), ZMP4FD_NOT_FOUND);
}

TEST(Demuxer, RefusesBadHandlesAndArguments) {
  const Movie movie(build_movie({}));
  int32_t error = 99;
  EXPECT_FALSE(zmp4fds_open(nullptr, 0, &error));
  EXPECT_EQ(error, 99);
  EXPECT_FALSE(zmp4fds_open(movie.get(), -1, &error));
  EXPECT_EQ(error, ZMP4FD_UNSUPPORTED);
  EXPECT_EQ(
      zmp4fds_get_frm(reinterpret_cast<zmp4fds_ctx*>(movie.get()), nullptr, 0, nullptr, nullptr, nullptr),
      ZMP4FD_FAILED);
  EXPECT_EQ(zmp4fd_get_idx_table(movie.get(), 0, nullptr, 0, nullptr, nullptr), ZMP4FD_UNSUPPORTED);
  zmp4fd_file_info info;
  EXPECT_FALSE(zmp4fd_create(DiskFile(scratch_path("absent.mp4")).table(), 0, &info, &error));
  EXPECT_EQ(error, ZMP4FD_IO_ERROR);
}

// Version 1 widens the times and durations of the headers; the fields behind them must not move.
TEST(TrackHeaders, BothVersionsGiveTheSameTrack) {
  constexpr uint32_t version_1 = 1U << 24;
  const ByteBuilder rotated_270 = words({0, 0xFFFF0000, 0, 0x10000, 0, 0, 0, 0, 0x40000000});
  const auto file_of = [&](bool is_long, uint32_t media_duration) {
    const auto time = [&](uint64_t value) {
      return is_long ? ByteBuilder().u64be(value) : ByteBuilder().u32be(value);
    };
    const uint32_t version = is_long ? version_1 : 0;
    const ByteBuilder tables = full_box("stsd", words({1}) + visual_entry("avc1", avcc(4))) +
                               full_box("stts", words({1, 90, 100})) +
                               full_box("stsc", words({1, 1, 90, 1})) + full_box("stsz", words({1, 90})) +
                               full_box("stco", words({1, 24})) + full_box("stss", words({3, 1, 31, 61}));
    const ByteBuilder media =
        full_box("mdhd", time(0) + time(0) + words({1000}) + time(media_duration) + words({0}), version) +
        full_box("hdlr", zeros(4).text("vide").fill(12)) + box("minf", box("stbl", tables));
    const ByteBuilder track =
        full_box("tkhd", time(0) + time(0) + words({1, 0}) + time(3) + zeros(16) + rotated_270 + zeros(8),
                 version | 1) +
        box("mdia", media);
    const ByteBuilder movie = full_box(
        "mvhd", time(2'082'844'800 + 86'400) + time(0) + words({10}) + time(90) + zeros(80), version);
    return box("ftyp", text("isom").u32be(0)) + box("mdat", zeros(90)) +
           box("moov", movie + box("trak", track));
  };
  for (const bool is_long : {false, true}) {
    const Movie movie(file_of(is_long, 8000));
    const zmp4fds_vid_info video = movie.video();
    EXPECT_EQ(std::tuple(video.rotation, video.frame_rate, movie.info.duration),
              std::tuple(270, 11U, 80'000'000));
    EXPECT_STREQ(reinterpret_cast<const char*>(movie.info.tags->date.text), "1970 01 02");
    std::array<zmp4fds_idx_entry, 3> keys{};
    ASSERT_EQ(zmp4fd_get_idx_table(movie.get(), 0, keys.data(), sizeof keys, nullptr, nullptr), ZMP4FD_OK);
    EXPECT_EQ(std::tuple(keys[0].sample, keys[1].sample, keys[2].sample, keys[2].time),
              std::tuple(0U, 30U, 60U, 60'000'000));
    // A track without a duration of its own takes the movie's.
    EXPECT_EQ(Movie(file_of(is_long, 0)).video().frame_rate, 10U);
    EXPECT_EQ(Movie(file_of(is_long, 3960)).video().frame_rate, 22U);  // not 90 frames over 3 s
  }
}

TEST(SampleEntries, AudioInfoComesFromTheConfigurationOrElseTheEntry) {
  const auto config = [](const BitBuilder& bits) { return audio_entry("mp4a", esds(bits.bytes())); };
  const ByteBuilder protection = box("sinf", box("frma", text("mp4a")));
  const ByteBuilder wave_format = ByteBuilder().u16le(ZCMN_FORMAT_WMA_V2).fill(16);
  const struct {
    ByteBuilder entry;
    uint32_t format;
    int rate, channels, object_type;
  } cases[] = {
      {config(BitBuilder().put(2, 5).put(15, 4).put(12345, 24).put(7, 4)), ZCMN_FORMAT_AAC, 12345, 8, 2},
      {config(BitBuilder().put(31, 5).put(7, 6).put(3, 4).put(9, 4)), ZCMN_FORMAT_AAC, 48000, 1, 39},
      {config(BitBuilder().put(2, 5).put(13, 4).put(0, 4)), ZCMN_FORMAT_AAC, 22050, 2, 2},
      {config(BitBuilder().put(4, 5)), ZCMN_FORMAT_AAC, 22050, 2, 4},
      {audio_entry("enca", esds({0x12, 0x08}) + protection), ZCMN_FORMAT_AAC, 44100, 1, 2},
      {audio_entry("enca", protection + esds({0x12, 0x08})), fourcc("enca"), 22050, 2, 0},
      {audio_entry("ac-3", box("dac3", {0x50, 0x3C, 0})), fourcc("ac-3"), 44100, 6, 0},
      {audio_entry("ac-3", box("dac3", {0x50})), fourcc("ac-3"), 22050, 2, 0},
      {audio_entry("ec-3", box("dec3", {0, 2, 0x80, 2, 2, 0xFF, 0x40, 7, 0, 0})), fourcc("ec-3"), 44100, 4,
       0},
      {audio_entry("wma ", box("wfex", wave_format)), ZCMN_FORMAT_WMA_V2, 22050, 2, 0},
      {audio_entry("sqcp"), fourcc("sqcp"), 22050, 2, 0},
      {audio_entry("sevc"), fourcc("evrc"), 0, 0, 0},
  };
  for (const auto& [entry, format, rate, channels, object_type] : cases) {
    const zmp4fds_aud_info info = with_track({.entry = entry}).audio();
    EXPECT_EQ(std::tuple(info.format, info.sample_rate, info.channels, info.object_type),
              std::tuple(format, rate, channels, object_type));
  }
  const zmp4fds_aud_info info = with_track({}).audio();
  EXPECT_EQ(std::pair(info.buffer_size, info.bytes_per_second), std::pair(256U + 4096 + 8, 1000U));
}

TEST(SampleEntries, QuickTimeSoundEntriesHaveMoreFields) {
  for (const auto& [version, extra] : {std::pair(1, 16), std::pair(2, 36)}) {
    ByteBuilder entry = audio_entry("mp4a", zeros(extra) + esds({0x12, 0x10}));
    entry[17] = version;
    EXPECT_EQ(with_track({.entry = entry}, "qt  ").audio().sample_rate, 44100);
    EXPECT_EQ(with_track({.entry = entry}).audio().sample_rate, 22050);
  }
}

TEST(SampleEntries, SurplusEntriesAreReadPast) {
  const Movie movie = with_track({.entry = audio_entry("samr") + audio_entry("sawb", esds({0x12, 0x10}))});
  EXPECT_EQ(movie.audio().format, fourcc("sawb"));
  EXPECT_TRUE(movie.format().empty());
}

TEST(SampleEntries, ParameterSetsGetStartCodesInTheOrderOfDecoding) {
  const auto format_of = [](const char* type, const ByteVector& children) {
    return with_track({.handler = "vide", .entry = visual_entry(type, children)}).format();
  };
  EXPECT_EQ(format_of("avc1", avcc(4)), code + bytes({0x67, 66}) + code + bytes({0x68}));
  EXPECT_TRUE(format_of("avc1", box("btrt") + avcc(4)).empty());

  const ByteBuilder arrays =
      bytes({3, 4, 0xA2, 0, 2, 0, 1, 7, 0, 1, 8, 39, 0, 1, 0, 1, 9, 33, 0, 1, 0, 1, 6}) +
      bytes({32, 0, 1, 0, 1, 5});
  const ByteBuilder sets = code + bytes({5}) + code + bytes({6}) + code + bytes({7}) + code + bytes({8});
  EXPECT_EQ(format_of("hvc1", box("hvcC", zeros(21) + arrays)), sets);
  EXPECT_EQ(format_of("hvc1", box("pasp") + box("zmhC", arrays)), sets);
}

TEST(SampleEntries, StereoscopicFilesGetAFramePackingUnit) {
  const auto extra_of = [](const std::string& brand, int composition, int is_left_first) {
    const ByteBuilder svmi = full_box("svmi", bytes({composition, is_left_first}) + words({1, 5}).u8(1));
    const ByteVector format =
        with_track({.handler = "vide", .entry = visual_entry("avc1", avcc(4)), .more_tables = svmi}, brand)
            .format();
    return ByteVector(format.begin() + 11, format.end());
  };
  EXPECT_EQ(extra_of("ss01", 0, 1), code + bytes({6, 0x2D, 7, 0x81, 0x81, 0, 0, 0, 2, 0x80}));
  EXPECT_EQ(extra_of("ss01", 6, 0), code + bytes({6, 0x2D, 7, 0x82, 0x02, 0, 0, 0, 2, 0x80}));
  EXPECT_TRUE(extra_of("ss01", 1, 1).empty());
  EXPECT_TRUE(extra_of("ss01", 0, 2).empty());
  EXPECT_TRUE(extra_of("isom", 0, 1).empty());
}

TEST(Protection, ThePiffHeaderIsHandedOut) {
  const ByteBuilder usertype = words({0xd08a4f18, 0x10f34a82, 0xb6c832d8, 0xaba183d3});
  const ByteBuilder start = usertype + zeros(4).text("0123456789abcdef");
  const Movie movie(build_movie({.in_moov = box("uuid", start + words({3}).text("key"))}));
  const zmp4fd_protection_header* header = movie.info.protection;
  ASSERT_TRUE(header);
  EXPECT_EQ(text_of(header->system_id), "0123456789abcdef");
  EXPECT_EQ(text_of({header->data, header->size}), "key");
  EXPECT_FALSE(Movie(build_movie({.in_moov = box("uuid", start + words({0xFFFFFFFF}))})).info.protection);
}

}  // namespace
}  // namespace vemo::test
