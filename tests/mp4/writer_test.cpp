/*
 * Writes MP4 files and compares single boxes with bytes worked out by hand, or reads the result
 * back with the demuxer, ffmpeg or ffprobe. A test creates a writer on a table of file functions,
 * opens tracks on it, puts samples with their times and then resets the writer. The reset has to
 * come before the file is looked at, because it writes what is still buffered and the tables.
 */
#include "vemo/mp4_writer.h"

#include <map>
#include <sstream>

#include "common/units.h"
#include "mp4/mp4_support.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

using Writer = Scoped<zmp4fm_ctx, zmp4fm_delete>;

constexpr uint64_t millisecond = 10'000;
constexpr uint8_t aac_config[] = {0x12, 0x10};

Writer create(const zcmn_mfal* table, const zmp4fm_params& params = {}) {
  return Writer(zmp4fm_create(table, &params, nullptr));
}

zmp4fms_params audio_params(zcmn_mt type = ZCMN_MT_AAC, int32_t chunk_size = 16384) {
  zmp4fms_params params{.media_type = type, .profile = ZMP4FMS_AAC_PROFILE_FIRST, .chunk_size = chunk_size};
  params.media.audio = {44100, 16, 2};
  if (type == ZCMN_MT_AAC) params.codec.config = {aac_config, 2};
  return params;
}

zmp4fms_params video_params(zcmn_mt type, int32_t profile = 0) {
  zmp4fms_params params{.media_type = type, .profile = profile, .level = 30, .chunk_size = 65536};
  params.media.video = {176, 144, 24, 15};
  return params;
}

int put(zmp4fms_ctx* track, const ByteVector& sample, uint64_t time, bool is_key = true) {
  return zmp4fms_put_frm(track, sample.data(), sample.size(), &time, is_key);
}

// The last box of a type, found by its text.
ByteVector find_box(Bytes file, std::string_view type) {
  // The size field lies in the four bytes before the type. Offsets into the result count from
  // there, so byte 8 of a full box is its version.
  const size_t at = text_of(file).rfind(type);
  if (at == std::string_view::npos) return {};
  const Bytes found = file.subspan(at - 4, load_be<uint32_t>(&file[at - 4]));
  return {found.begin(), found.end()};
}

// A file with one track, whose samples have `size` bytes and these times in milliseconds.
ByteVector written(const zmp4fms_params& params, const std::vector<uint64_t>& times = {0},
                   size_t size = 1000) {
  MemoryFile file;
  Writer writer = create(file.table());
  zmp4fms_ctx* track = zmp4fms_open(writer.get(), &params);
  for (const uint64_t time : times) EXPECT_EQ(put(track, zeros(size), time * millisecond), ZMP4FM_OK);
  writer.reset();
  return file.bytes;
}

// With all that ffmpeg has to say about the file.
std::string checksum(const std::string& path, const std::string& options) {
  return output_of("command ffmpeg -nostdin -v warning -ignore_editlist 1 -i " + path + " " + options +
                   " -f md5 - 2>&1");
}

TEST(Writer, ARemuxedFileIsTheSameToFfmpeg) {
  const Movie source(noise_with_video());
  const ByteVector audio_config = source.format(1);
  zmp4fms_params audio = audio_params();
  audio.codec.config = {audio_config.data(), static_cast<int32_t>(audio_config.size())};
  const ByteVector sets = source.format(0);
  // Each of the two parameter sets has a start code, so the last one marks where the second set
  // begins. The pointers below lead into `sets`, which is declared before the writer and so
  // outlives it.
  const auto second_set = static_cast<int32_t>(text_of(sets).rfind(text_of(words({1}))));
  zmp4fms_params video = video_params(ZCMN_MT_H264, 77);
  video.codec.avc = {{1, {second_set}, {sets.data()}},
                     {1, {static_cast<int32_t>(sets.size()) - second_set}, {&sets[second_set]}}};

  const std::string path = scratch_path("remuxed.mp4");
  const DiskFile file(path);
  Writer writer = create(file.table());
  const std::vector<Packet> pictures = probe_packets(noise_with_video(), 0);
  zmp4fms_ctx* tracks[] = {zmp4fms_open(writer.get(), &video), zmp4fms_open(writer.get(), &audio)};
  const std::vector<Sample> samples[] = {source.open(0).read_all(), source.open(1).read_all()};
  // One picture follows each audio frame until the pictures run out, so the audio needs at least
  // as many samples as there are pictures.
  for (size_t i = 0; i < samples[1].size(); ++i) {
    ASSERT_EQ(put(tracks[1], samples[1][i].bytes, samples[1][i].start), ZMP4FM_OK);
    if (i >= pictures.size()) continue;
    ASSERT_EQ(put(tracks[0], samples[0][i].bytes, samples[0][i].start, pictures[i].is_key), ZMP4FM_OK);
  }
  uint64_t estimate = 0;
  ASSERT_EQ(zmp4fm_status(writer.get(), &estimate), ZMP4FM_OK);
  writer.reset();

  const ByteVector result = read_file(path);
  EXPECT_NEAR(estimate, result.size(), 400);
  const std::string copy = saved("remuxed.mp4", result);
  EXPECT_EQ(checksum(copy, "-map 0:a -c copy"), checksum(noise_m4a(), "-c copy"));
  EXPECT_EQ(checksum(copy, "-map 0:v -c copy"), checksum(noise_with_video(), "-map 0:v -c copy"));
  EXPECT_EQ(find_box(result, "avcC"), find_box(source.file.bytes, "avcC"));
  EXPECT_EQ(find_box(result, "stss"), find_box(source.file.bytes, "stss"));
  EXPECT_NEAR(Movie(result).audio(1).bytes_per_second, 8000, 200);
}

TEST(Writer, TablesHoldRunsOfTimesAndChunks) {
  EXPECT_EQ(find_box(written(audio_params(), {0, 100, 200, 300}), "stts"),
            full_box("stts", words({1, 4, 4410})));
  EXPECT_EQ(find_box(written(audio_params(), {0, 100, 250}), "stts"),
            full_box("stts", words({2, 1, 4410, 2, 6615})));
  EXPECT_EQ(find_box(written(audio_params(), {500}), "stts"), full_box("stts", words({1, 1, 0})));
  EXPECT_EQ(Movie(written(audio_params(), {500, 600, 800})).info.duration,
            5'000'000);  // the last lasts 200 ms

  // A chunk of at most 16,384 bytes takes 16 samples of 1,000, so 35 make chunks of 16, 16 and 3,
  // and chunks 1 and 2 share a table entry. The media start at 36, behind 20 bytes of ftyp, 8 of
  // wide and 8 of mdat header.
  const ByteVector file = written(audio_params(), std::vector<uint64_t>(35));
  EXPECT_EQ(find_box(file, "stsc"), full_box("stsc", words({2, 1, 16, 1, 3, 3, 1})));
  EXPECT_EQ(find_box(file, "stco"), full_box("stco", words({3, 36, 16036, 32036})));
  EXPECT_EQ(find_box(file, "mdat").size(), 35008U);
  EXPECT_TRUE(find_box(file, "stss").empty());
  EXPECT_EQ(find_box(file, "udta"), box("udta", box("ZDLN", text("SEQ_PLAY"))));
}

// AAC frames of 1,024 samples at 44.1 kHz, whose times had to be rounded to 100 ns, beside 25 video frames
// a second: each frame keeps its own duration, and every duration counts the last frame in full.
TEST(Writer, DurationsAddUpToTheTimesGiven) {
  constexpr uint64_t frames = 1294, frame_samples = 1024, rate = 44100, pictures = 100;
  for (const uint64_t rounding : {rate / 2, uint64_t{0}}) {  // to the nearest 100 ns, or down
    SCOPED_TRACE(rounding);
    MemoryFile file;
    Writer writer = create(file.table());
    const zmp4fms_params audio = audio_params();
    zmp4fms_params video = video_params(ZCMN_MT_H263, 3);
    video.media.video.frame_rate = 25;
    zmp4fms_ctx* tracks[] = {zmp4fms_open(writer.get(), &audio), zmp4fms_open(writer.get(), &video)};
    for (uint64_t i = 0; i < frames; ++i) {
      // Frame 1 starts at 232,199.5 ticks. Rounded down, that is just under 1,024 units of the
      // track, so a writer that cut fractions off would store 1,023.
      const uint64_t time = (i * frame_samples * ticks_per_second + rounding) / rate;
      ASSERT_EQ(put(tracks[0], {1}, time), ZMP4FM_OK);
    }
    for (uint64_t i = 0; i < pictures; ++i) ASSERT_EQ(put(tracks[1], {1}, i * 40 * millisecond), ZMP4FM_OK);
    writer.reset();

    EXPECT_EQ(find_box(file.bytes, "stts"), full_box("stts", words({1, pictures, 1000})));
    // In version 0 of this box the duration lies at byte 24, behind two dates and the timescale.
    // The audio sets it, since the video lasts only 4 s.
    const ByteVector movie = find_box(file.bytes, "mvhd");
    EXPECT_EQ(load_be<uint32_t>(&movie[24]), frames * frame_samples * 1000 / rate);  // in milliseconds
    const std::string path = saved("durations.mp4", file.bytes);
    EXPECT_EQ(
        output_of("ffprobe -v error -show_entries stream=duration_ts,nb_frames,duration -of csv=p=0 " + path),
        "1325056,30.046621,1294\n100000,4.000000,100\n");
    // A single entry in the map means that no packet differs in duration; a total alone would hide
    // errors that cancel out.
    const auto summed = [&](int stream) {
      std::istringstream lines(output_of("ffprobe -v error -select_streams " + std::to_string(stream) +
                                         " -show_packets -show_entries packet=duration -of csv=p=0 " + path));
      std::map<uint64_t, uint64_t> counts;  // by duration
      for (uint64_t duration = 0; lines >> duration;) ++counts[duration];
      return counts;
    };
    EXPECT_EQ(summed(0), (std::map<uint64_t, uint64_t>{{frame_samples, frames}}));
    EXPECT_EQ(summed(1), (std::map<uint64_t, uint64_t>{{1000, pictures}}));
    EXPECT_EQ(Movie(file.bytes).video(1).frame_rate, 25U);
  }
}

// A sample cannot last 2^32 units of its timescale or more.
TEST(Writer, RefusesAGapThatTheTimeTableCannotHold) {
  zmp4fms_params params = audio_params();
  params.media.audio.sample_rate = 2'000'000;
  constexpr uint64_t unit = 5;  // of 100 ns
  MemoryFile file;
  Writer writer = create(file.table());
  zmp4fms_ctx* track = zmp4fms_open(writer.get(), &params);
  ASSERT_EQ(put(track, {1}, 0), ZMP4FM_OK);
  // The gap would be 2^32 units, one more than the field holds. The refused sample leaves no
  // trace: the next one is measured from the first and just fits, and the mdat box holds only 1
  // and 3.
  EXPECT_EQ(put(track, {2}, (uint64_t{1} << 32) * unit), ZMP4FM_FAILED);
  EXPECT_EQ(put(track, {3}, uint64_t{UINT32_MAX} * unit), ZMP4FM_OK);
  writer.reset();
  EXPECT_EQ(find_box(file.bytes, "stts"), full_box("stts", words({1, 2, UINT32_MAX})));
  EXPECT_EQ(find_box(file.bytes, "mdat"), box("mdat", bytes({1, 3})));
}

TEST(Writer, EachFormatGetsItsSampleEntry) {
  // Descriptor lengths above 127 take two bytes of seven bits each: 200 is 1 * 128 + 72, written
  // 0x81 0x48. The outer lengths include it: 13 + 3 + 200 = 216 is 0x81 0x58, and 3 + 3 + 216 + 3
  // = 225 is 0x81 0x61.
  const ByteVector long_config(200, 7);
  zmp4fms_params mpeg4 = video_params(ZCMN_MT_MPEG4);
  mpeg4.codec.config = {long_config.data(), 200};
  // A buffer size of 1,000 in 24 bits, the size of the one sample, then the two bit rates.
  const ByteBuilder sizes = bytes({0, 3, 0xE8}) + words({8000, 0});
  const ByteBuilder ending = bytes({6, 1, 2});
  const struct {
    zmp4fms_params params;
    const char* entry;
    ByteBuilder configuration;
  } cases[] = {
      {audio_params(), "mp4a",
       full_box("esds",
                bytes({3, 25, 0, 1, 0, 4, 17, 0x40, 0x15}) + sizes + bytes({5, 2, 0x12, 0x10}) + ending)},
      {audio_params(ZCMN_MT_MP3), "mp4a",
       full_box("esds", bytes({3, 21, 0, 1, 0, 4, 13, 0x6B, 0x15}) + sizes + ending)},
      {mpeg4, "mp4v",
       full_box("esds", bytes({3, 0x81, 0x61, 0, 1, 0, 4, 0x81, 0x58, 0x20, 0x11}) + sizes +
                            bytes({5, 0x81, 0x48}) + long_config + ending)},
      {video_params(ZCMN_MT_H263, 3), "s263", box("d263", zeros(5) + bytes({30, 3}))},
      {audio_params(ZCMN_MT_AMR_NB), "samr", box("damr", zeros(5) + bytes({0x81, 0xFF, 0, 1}))},
      {audio_params(ZCMN_MT_AMR_WB), "sawb", box("damr", zeros(5) + bytes({0x81, 0xFF, 0, 1}))},
      {audio_params(ZCMN_MT_QCELP), "sqcp", box("dqcp", zeros(5) + bytes({1}))},
      {audio_params(ZCMN_MT_EVRC), "sevc", box("devc", zeros(5) + bytes({1}))},
  };
  // Both kinds of entry start with reserved bytes and the data reference 1. Audio goes on with two
  // channels of 16 bits and the rate as a 16.16 number, video with the picture size, 72 dpi in
  // both directions and a depth of 24.
  const ByteBuilder audio = words({0, 1, 0, 0, 2 << 16 | 16, 0, 44100U << 16});
  const ByteBuilder video =
      words({0, 1, 0, 0, 0, 0, 176 << 16 | 144, 0x480000, 0x480000, 0}).u16be(1).fill(32) +
      words({24 << 16 | 0xFFFF});
  for (const auto& [params, entry, configuration] : cases) {
    const ByteBuilder& fields = params.media_type < ZCMN_MT_AUDIO_FIRST ? video : audio;
    EXPECT_EQ(find_box(written(params), "stsd"),
              full_box("stsd", words({1}) + box(entry, fields + configuration)));
  }
}

// The whole part of the rate has 16 bits, in which 96,000 would wrap to 30,464; it comes back as 0
// instead. The buffer size also exceeds 16 bits but has to come back in full, with 4,096 on top.
TEST(Writer, LargeNumbersAreNotCut) {
  zmp4fms_params params = audio_params(ZCMN_MT_MP3, 100'000);
  params.media.audio.sample_rate = 96000;
  const zmp4fds_aud_info info = Movie(written(params, {0}, 80'000)).audio();
  EXPECT_EQ(std::pair(info.sample_rate, info.buffer_size), std::pair(0, 80'000U + 4096));
}

// At 2 MHz, 2,200 s are more ticks than 32 bits hold, so the media header needs version 1.
TEST(Writer, ALongTrackKeepsItsDuration) {
  zmp4fms_params params = audio_params();
  params.media.audio.sample_rate = 2'000'000;
  // Each gap of 100 s is 200,000,000 units, which a table entry can hold. Only the sum is too
  // long: 2,200 s and the repeated last 100 s make 4,600,000,000 units.
  std::vector<uint64_t> times(23);
  for (size_t i = 0; i < times.size(); ++i) times[i] = i * 100'000;  // every 100 s, in milliseconds
  const ByteVector file = written(params, times, 1);
  EXPECT_EQ(find_box(file, "mdhd")[8], 1);
  EXPECT_EQ(Movie(file).info.duration, 2300 * ticks_per_second);
  EXPECT_EQ(
      output_of("ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 " + saved("long.m4a", file)),
      "4600000000\n");
  EXPECT_EQ(find_box(written(audio_params(), {0, 1000}), "mdhd")[8], 0);
}

TEST(Writer, WritesBrandsAndRotationAndOmitsEmptyTracks) {
  for (const int rotation : {0, 90, 180, 270}) {
    MemoryFile file;
    Writer writer = create(
        file.table(), {1, fourcc("3gp4"), fourcc("0001"), {fourcc("isom"), fourcc("3gp4")}, 2, rotation});
    const zmp4fms_params silent = audio_params();
    const zmp4fms_params video = video_params(ZCMN_MT_H263);
    // This track never gets a sample, so no smhd box of it may show up in the file.
    ASSERT_TRUE(zmp4fms_open(writer.get(), &silent));
    put(zmp4fms_open(writer.get(), &video), {1}, 0);
    writer.reset();
    EXPECT_EQ(find_box(file.bytes, "ftyp"), box("ftyp", text("3gp40001isom3gp4")));
    EXPECT_TRUE(find_box(file.bytes, "smhd").empty());
    EXPECT_EQ(Movie(file.bytes).video().rotation, rotation);
  }
}

TEST(Writer, WithoutSamplesOnlyTheStartOfTheFileRemains) {
  const DiskFile file(scratch_path("empty.mp4"));
  {
    const Writer older = create(file.table());
    const zmp4fms_params params = audio_params();
    put(zmp4fms_open(older.get(), &params), zeros(100), 0);
  }
  // This writer is gone at the end of the statement, with no track opened. Nothing of the older
  // movie may remain, so creating a writer has to empty the file. The size of the mdat box is
  // still 0.
  create(file.table());
  EXPECT_EQ(read_file(file.table()->path),
            box("ftyp", text("isom").u32be(0x200).text("mp41")) + box("wide") + zeros(4).text("mdat"));
}

TEST(Writer, RefusesWhatItCannotWrite) {
  MemoryFile file;
  EXPECT_FALSE(create(file.table(), {.has_brands = 1, .compatible_count = 9}));
  const Writer writer = create(file.table());
  zmp4fms_params no_profile = audio_params();
  no_profile.profile = 0;
  for (const zmp4fms_params& params :
       {audio_params(ZCMN_MT_FLAC), audio_params(ZCMN_MT_AAC, 0), no_profile, video_params(ZCMN_MT_H263, 1),
        video_params(ZCMN_MT_H264, 66), video_params(ZCMN_MT_MPEG4)}) {
    EXPECT_FALSE(zmp4fms_open(writer.get(), &params));
  }
  const zmp4fms_params params = audio_params();
  zmp4fms_ctx* track = nullptr;
  // The refused tracks above must not use up places, or this loop would fail before the full
  // number.
  for (int i = 0; i < ZMP4FM_MAX_TRACKS; ++i) ASSERT_TRUE(track = zmp4fms_open(writer.get(), &params));
  EXPECT_FALSE(zmp4fms_open(writer.get(), &params));
  EXPECT_EQ(put(track, zeros(16385), 0), ZMP4FM_TOO_LARGE);
  EXPECT_EQ(zmp4fms_put_frm(track, aac_config, 2, nullptr, 0), ZMP4FM_FAILED);
  // Equal times are allowed and earlier ones refused, and a refused time does not replace the last
  // one.
  EXPECT_EQ(put(track, {1}, 2 * millisecond), ZMP4FM_OK);
  EXPECT_EQ(put(track, {1}, millisecond), ZMP4FM_FAILED);
  EXPECT_EQ(put(track, {1}, 2 * millisecond), ZMP4FM_OK);
  EXPECT_EQ(put(nullptr, {1}, 0), ZMP4FM_BAD_HANDLE);
}

TEST(Writer, ASampleThatFailsLeavesNoTrace) {
  int runs_with_a_lost_sample = 0;
  std::vector<std::pair<ByteVector, std::vector<ByteVector>>> results;
  fail_each_allocation([&] {
    MemoryFile file;
    Writer writer = create(file.table());
    const zmp4fms_params params = audio_params(ZCMN_MT_MP3, 64);
    zmp4fms_ctx* track = zmp4fms_open(writer.get(), &params);
    std::vector<ByteVector> accepted;
    for (uint64_t i = 0; i < 1100; ++i) {
      if (put(track, words({i}), i * millisecond) == ZMP4FM_OK) accepted.push_back(words({i}));
    }
    writer.reset();
    // Keeps the runs in which exactly one of the 1,100 samples was refused. If no track could be
    // opened, for example, every put fails and there is nothing to compare. The number in each
    // sample shows which one is missing.
    if (accepted.size() == 1099) results.emplace_back(file.bytes, accepted);
  });
  for (const auto& [file, accepted] : results) {
    std::vector<ByteVector> stored;
    for (const Sample& sample : Movie(file).open().read_all()) stored.push_back(sample.bytes);
    EXPECT_EQ(stored, accepted);
    ++runs_with_a_lost_sample;
  }
  EXPECT_GE(runs_with_a_lost_sample, 4);
}

TEST(Writer, AChunkThatWasWrittenInPartIsWrittenAgain) {
  // Static because a lambda that serves as a plain function pointer cannot capture anything.
  static MemoryFile file;
  static int64_t room = 0;
  zcmn_mfal table = *file.table();
  table.write = [](void* handle, const void* buffer, uint32_t length) {
    length = std::min<int64_t>(length, room);
    room -= length;
    return file.table()->write(handle, buffer, length);
  };
  // The start of the file takes 36 bytes, which leaves 4 for media. The first sample waits in its
  // chunk of 8 bytes. The second does not fit beside it, so the chunk is written, stops after 4 of
  // 7 bytes, and the sample is refused. The third put writes the chunk again from its start.
  room = 40;
  Writer writer = create(&table);
  const zmp4fms_params params = audio_params(ZCMN_MT_MP3, 8);
  zmp4fms_ctx* track = zmp4fms_open(writer.get(), &params);
  EXPECT_EQ(put(track, text("the one"), 0), ZMP4FM_OK);
  EXPECT_EQ(put(track, text("lost"), millisecond), ZMP4FM_IO_ERROR);
  room = INT64_MAX;
  EXPECT_EQ(put(track, text("other"), millisecond), ZMP4FM_OK);
  writer.reset();
  EXPECT_EQ(find_box(file.bytes, "mdat"), box("mdat", text("the oneother")));
}

// A file that keeps only the start of each write, and reads as zeros elsewhere.
struct SparseFile {
  // File offsets and their bytes, shared by all handles, so the demuxer sees what the writer
  // stored. The last key gives the file size, so the map must not be empty when the file is read
  // or measured.
  static inline std::map<int64_t, uint8_t> stored;

  static int64_t& position(void* handle) { return *static_cast<int64_t*>(handle); }

  static constexpr zcmn_mfal table = {
      .open = [](const zcmn_mfal*, int32_t) -> void* { return new int64_t(0); },
      .close = [](void* handle) { delete &position(handle); },
      .read = [](void* handle, void* buffer, uint32_t length) -> int32_t {
        const int64_t start = position(handle);
        length = std::clamp<int64_t>(stored.rbegin()->first + 1 - start, 0, length);
        std::fill_n(static_cast<uint8_t*>(buffer), length, 0);
        position(handle) += length;
        for (auto it = stored.lower_bound(start); it != stored.end() && it->first < position(handle); ++it) {
          static_cast<uint8_t*>(buffer)[it->first - start] = it->second;
        }
        return length;
      },
      .write = [](void* handle, const void* buffer, uint32_t length) -> int32_t {
        // Writes above 1 MiB keep the 8 bytes that hold a sample's number, smaller ones such as
        // headers stay whole. The position moves by the full length either way.
        const uint32_t kept = length > 1 << 20 ? 8 : length;
        for (uint32_t i = 0; i < kept; ++i)
          stored[position(handle) + i] = static_cast<const uint8_t*>(buffer)[i];
        position(handle) += length;
        return length;
      },
      .tell = [](void* handle, int64_t* at) { return *at = position(handle), 0; },
      .seek = [](void* handle, const int64_t* at) { return position(handle) = *at, 0; },
      .size = [](void*, int64_t* size) { return *size = stored.rbegin()->first + 1, 0; },
  };
};

TEST(Writer, AFileAbove4GiBGetsWideSizesAndOffsets) {
  // 1,026 samples of 4 MiB exceed 2^32 bytes by 8 MiB. The chunk size equals the sample size, so
  // each large sample fills a chunk of its own.
  constexpr int32_t sample_size = 4 << 20;
  constexpr uint64_t count = 1026;
  Writer writer = create(&SparseFile::table);
  const zmp4fms_params params = audio_params(ZCMN_MT_MP3, sample_size);
  zmp4fms_ctx* track = zmp4fms_open(writer.get(), &params);
  ByteVector sample(sample_size);
  for (uint64_t i = 0; i < count; ++i) {
    // The rest of the sample stays zero, as SparseFile reads zeros where it kept nothing.
    store_be(sample.data(), i);
    ASSERT_EQ(put(track, sample, i * 100 * millisecond), ZMP4FM_OK);
  }
  put(track, {1}, count * 100 * millisecond);
  writer.reset();

  zmp4fd_file_info info;
  const Scoped<zmp4fd_ctx, zmp4fd_delete> demuxer(zmp4fd_create(&SparseFile::table, 0, &info, nullptr));
  // The media begin at 20, directly behind ftyp, where a small file has its wide box: those 8
  // bytes have become part of a 16-byte header with room for a 64-bit size.
  ASSERT_EQ(info.layout_count, 2);
  EXPECT_EQ(std::pair(info.layout[1].start, info.layout[1].size),
            std::pair(uint64_t{20}, 16 + count * sample_size + 1));
  Stream stream(zmp4fds_open(demuxer.get(), 0, nullptr));
  // This sample starts beyond 4 GiB, so a 32-bit offset could not reach it. It is the last one
  // stored from `sample`, which still holds its number.
  stream.seek((count - 1) * 100 * millisecond);
  EXPECT_EQ(stream.read(sample_size).bytes, sample);
}

}  // namespace
}  // namespace vemo::test
