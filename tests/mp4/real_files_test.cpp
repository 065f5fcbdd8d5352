// The reader against ffprobe, on the files of ffmpeg and of other muxers.

#include <algorithm>
#include <cstring>

#include "common/units.h"
#include "mp4/mp4_support.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

// One index for the whole file. The dash brand matters in these fragmented files: the last case of
// the other muxers' test shows a file that yields no tracks until its brand is changed to this.
std::string sidx_file() {
  return remuxed("sidx.mp4", "-movflags dash+global_sidx+frag_keyframe+skip_trailer -brand dash");
}
// Without global_sidx, ffmpeg writes an index for each fragment.
std::string many_sidx_file() {
  return remuxed("many.mp4", "-movflags dash+frag_keyframe+skip_trailer -brand dash");
}
std::string tfra_file() { return remuxed("tfra.ismv", "-f ismv"); }
// Neither a segment index nor, as the trailer is skipped, a random access table at the end, so the
// reader has to go from fragment to fragment.
std::string unindexed_file() {
  return remuxed("unindexed.mp4", "-movflags empty_moov+frag_keyframe+skip_trailer -brand dash");
}

// Turns stored H.264 units into the form the reader delivers: a start code of 00 00 00 01 in place
// of each length. With two-byte lengths, 00 02 65 88 becomes 00 00 00 01 65 88. A length size of 0
// stands for a track whose bytes are delivered as stored.
ByteVector with_start_codes(Bytes stored, int nal_length_size) {
  if (nal_length_size == 0) return {stored.begin(), stored.end()};
  ByteBuilder out;
  for (ByteReader units(stored); !units.empty();) {
    // The inner call takes the length off the reader first, the outer one then takes that many
    // bytes.
    out.u32be(1).append(units.bytes(big_endian(units.bytes(nal_length_size))));
  }
  return out;
}

// What is expected of one track. The count is stated apart from ffprobe's, so that a sample which
// both miss would still be noticed.
struct TrackCase {
  size_t samples;
  int nal_length_size = 0;
};

// An encrypted sample has its description before it.
void expect_as_ffprobe(const std::string& path, const std::vector<TrackCase>& tracks,
                       bool is_encrypted = false) {
  const Movie movie(path);
  ASSERT_EQ(movie.info.track_count, std::ssize(tracks)) << path;
  for (int track = 0; track < movie.info.track_count; ++track) {
    SCOPED_TRACE(path + ", track " + std::to_string(track));
    const std::vector<Packet> packets = probe_packets(path, track);
    Stream stream = movie.open(track);
    const std::vector<Sample> samples = stream.read_all();
    // `read_all` also stops at an error; this read shows that it stopped at the end.
    EXPECT_EQ(stream.read().result, ZMP4FD_END);
    ASSERT_EQ(samples.size(), tracks[track].samples);
    ASSERT_EQ(samples.size(), packets.size());
    for (size_t i = 0; i < samples.size(); ++i) {
      // The expected bytes come straight from the file, at the place and size that ffprobe gives
      // for the packet.
      const Bytes stored = Bytes(movie.file.bytes).subspan(packets[i].position, packets[i].size);
      const ByteVector expected = with_start_codes(stored, tracks[track].nal_length_size);
      Bytes got = samples[i].bytes;
      // Keeps the tail that should be the sample and demands at least 28 bytes of description
      // before it. For 100 expected bytes, 128 delivered leave 100 to compare; 110 would leave 82,
      // and the comparison fails.
      if (is_encrypted) got = got.last(std::min(expected.size(), got.size() - 28));
      ASSERT_TRUE(std::ranges::equal(got, expected)) << "sample " << i;
      // The allowance grows by one tick a sample, enough for times that are sums of rounded
      // durations.
      ASSERT_NEAR(samples[i].start, packets[i].time, i + 1) << "sample " << i;
    }
  }
}

TEST(RealFiles, FfmpegsFilesGiveTheSamplesOfFfprobe) {
  // 100 s at 44,100 Hz fill 4307 frames of 1024 samples, the last one partly; the encoder's delay
  // adds one more.
  expect_as_ffprobe(noise_m4a(), {{4308}});
  for (const std::string& path : {noise_with_video(), sidx_file(), tfra_file(), unindexed_file()}) {
    expect_as_ffprobe(path, {{1500, 4}, {4308}});
    // The duration may be off by 0.2 s, since the two tracks do not end at the same moment.
    EXPECT_NEAR(Movie(path).info.duration, 100 * ticks_per_second, 2'000'000) << path;
  }
  // Three seconds are 132,300 samples, a little under 115 MP3 frames of 1152; with the encoder's
  // delay it takes 116.
  expect_as_ffprobe(made("mono.mp4", "ffmpeg -i " + noise_m4a() + " -t 3 -ac 1 -c:a libmp3lame \"$OUT\""),
                    {{116}});
}

TEST(RealFiles, OtherMuxersFilesGiveTheSamplesOfFfprobe) {
  REQUIRE_VECTORS();
  // Tracks stand in the order of the file. A second number is given where samples consist of units
  // with a length of that many bytes; the others are compared byte for byte.
  const std::pair<std::string, std::vector<TrackCase>> cases[] = {
      {"tags-itunes.m4a", {{3}}},
      {"tags-two-covers.m4a", {{160}}},
      {"tags-multi-value.m4a", {{23}}},
      {"tags-non-full-meta.m4a", {{160}}},
      {"tags-xmp.m4a", {{23}}},
      {"tags-track-udta-first.mp4", {{146}}},
      {"tags-id3v2.mp4", {{240, 4}, {427}}},
      {"tags-3gpp.3gp", {{172}, {544}}},
      {"av-location.mp4", {{30, 4}, {45}}},
      {"av-co64.mp4", {{333, 4}, {463}}},
      {"av-nal-length-2.mp4", {{30, 2}, {45}}},
      {"av-subtitles.3gp", {{172}, {544}, {20}, {21}}},
      {"video-rotation-90.mp4", {{1, 4}}},
      {"audio-amr-wb.3gp", {{150}}},
      {"audio-ac3.mp4", {{9}}},
      {"audio-mdat-size-0.m4a", {{24}}},
      {"audio-edit-list.mp4", {{93}}},
      {"quicktime-entry-terminator.mov", {{5, 4}, {7}}},
      {"frag-dash-sidx.mp4", {{235}}},
      {"frag-dash-one-segment.mp4", {{45}}},
      {"frag-dash-muxed.mp4", {{240, 4}, {375}}},
      {"frag-dash-base-offset.mp4", {{547}}},
      {"frag-piff-mfra.isma", {{235}}},
      {"frag-piff-vc1-wmapro.mp4", {{16}, {120}}},
      {"bad-mdat-too-long.mp4", {{30, 4}, {45}}},
  };
  for (const auto& [name, tracks] : cases) expect_as_ffprobe(vector_path("mp4/" + name), tracks);
  expect_as_ffprobe(vector_path("mp4/frag-dash-muxed-cenc.mp4"), {{240, 4}, {375}}, true);
  expect_as_ffprobe(vector_path("mp4/frag-piff-encrypted-audio.mp4"), {{8}}, true);
  expect_as_ffprobe(vector_path("mp4/frag-piff-encrypted-video.mp4"), {{120, 4}}, true);

  // As it is, the file opens without tracks. Its major brand is at offset 8, behind the size and
  // type of ftyp; once that says "dash", the same bytes give 468 samples. The changed file is
  // saved because ffprobe needs a path.
  ByteVector many_runs = read_file(vector_path("mp4/frag-no-brand-multi-trun.mp4"));
  EXPECT_EQ(Movie(many_runs).info.track_count, 0);
  std::memcpy(&many_runs[8], "dash", 4);
  expect_as_ffprobe(saved("many-runs.mp4", many_runs), {{468}});
}

// After a seek, time and bytes are those that the sample has when the track is read in order.
void expect_audio_seeks_to_land(const std::string& path, int track) {
  SCOPED_TRACE(path);
  const Movie movie(path);
  Stream stream = movie.open(track);
  const std::vector<Sample> samples = stream.read_all();
  ASSERT_FALSE(samples.empty());
  // The smaller of the two ends keeps targets before the end of the last sample, so the search
  // below finds one.
  const int64_t length = std::min(samples.back().end, movie.info.duration);
  for (int step = 0; step < 101; ++step) {
    // 101 is prime, so the steps reach each percentage from 0 to 100 once, but out of order: 0,
    // 37, 74, 10, 47. The stream thus has to go back as well as forward. The 5000 ticks, half a
    // millisecond, keep the last target short of the end, and the first is raised to 0.
    const int64_t target = std::max<int64_t>(length * (step * 37 % 101) / 100 - 5000, 0);
    const int64_t actual = stream.seek(target);
    const Sample sample = stream.read();
    // The end of a sample is not part of it: a target equal to an end belongs to the next sample.
    const Sample& expected = *std::ranges::find_if(samples, [&](const Sample& s) { return s.end > target; });
    ASSERT_EQ(actual, expected.start) << target;
    ASSERT_EQ(sample.start, expected.start) << target;
    ASSERT_EQ(sample.bytes, expected.bytes) << target;
  }
}

TEST(RealFiles, AudioSeeksLandOnTheSampleThatHoldsTheTarget) {
  for (const std::string& path : {noise_with_video(), sidx_file(), many_sidx_file()}) {
    expect_audio_seeks_to_land(path, 1);
  }
  // Without the shift, ffmpeg's `tfra` would count from the end of the encoder's delay, one frame in.
  expect_audio_seeks_to_land(remuxed("shifted.ismv", "-f ismv -avoid_negative_ts make_zero -vn"), 0);
}

TEST(RealFiles, AudioSeeksLandInOtherMuxersFragments) {
  REQUIRE_VECTORS();
  // The number is the place of the audio track: behind the video in the muxed cenc file, before it
  // in the one with WMA Pro.
  expect_audio_seeks_to_land(vector_path("mp4/frag-dash-sidx.mp4"), 0);
  expect_audio_seeks_to_land(vector_path("mp4/frag-dash-one-segment.mp4"), 0);
  expect_audio_seeks_to_land(vector_path("mp4/frag-dash-muxed-cenc.mp4"), 1);
  expect_audio_seeks_to_land(vector_path("mp4/frag-piff-mfra.isma"), 0);
  expect_audio_seeks_to_land(vector_path("mp4/frag-piff-vc1-wmapro.mp4"), 0);
}

TEST(RealFiles, VideoSeeksLandOnKeyFrames) {
  constexpr int64_t second = ticks_per_second;
  // A frame at 15 a second lasts 666,666.67 ticks. Durations cut to whole ticks would add up to
  // 500 too few by sample 750; one tick for each of the 1500 samples leaves room for that.
  constexpr int64_t truncation = 1500;
  for (const std::string& path : {noise_with_video(), sidx_file(), tfra_file()}) {
    SCOPED_TRACE(path);
    const Movie movie(path);
    Stream stream = movie.open(0);
    const std::vector<Sample> samples = stream.read_all();
    // Key frames are at even seconds, so 51 s falls back to 50 s, which is sample 50 * 15 = 750.
    EXPECT_NEAR(stream.seek(51 * second), 50 * second, truncation);
    EXPECT_EQ(stream.read().bytes, samples[750].bytes);
    // Without a target the search starts from the current position, here just behind sample 750.
    // From the key frame at 52 s, the previous one is then 50 s, not 52 s itself.
    EXPECT_NEAR(stream.seek({}, ZMP4FDS_SEEK_NEXT_KEY), 52 * second, truncation);
    EXPECT_NEAR(stream.seek({}, ZMP4FDS_SEEK_PREVIOUS_KEY), 50 * second, truncation);
    EXPECT_NEAR(stream.seek(11 * second, ZMP4FDS_SEEK_NEXT_KEY), 12 * second, truncation);
    EXPECT_EQ(stream.read().bytes, samples[180].bytes);
    EXPECT_NEAR(stream.seek(99 * second, ZMP4FDS_SEEK_PREVIOUS_KEY), 98 * second, truncation);
    // The next key frame would be at 100 s, where the track ends. The last one is sample 1470, at
    // 98 s.
    EXPECT_EQ(stream.seek(99 * second, ZMP4FDS_SEEK_NEXT_KEY), ZMP4FD_NOT_FOUND);
    // A plain stream is at its end after that; a fragmented one has not moved.
    EXPECT_EQ(stream.read().bytes,
              movie.info.brand == ZMP4FD_BRAND_PLAIN ? ByteVector() : samples[1470].bytes);
  }
}

TEST(RealFiles, InfosDescribeTheTracks) {
  const Movie movie(noise_with_video());
  const zmp4fds_vid_info video = movie.video(0);
  EXPECT_EQ(std::tuple(video.format, video.media_type, video.width, video.height, video.depth),
            std::tuple(fourcc("avc1"), ZCMN_MT_H264, 176, 144, 24));
  EXPECT_EQ(std::tuple(video.sample_count, video.frame_rate, video.has_sync_table), std::tuple(1500, 15, 1));
  const zmp4fds_aud_info audio = movie.audio(1);
  EXPECT_EQ(std::tuple(audio.format, audio.sample_rate, audio.channels, audio.bits, audio.object_type),
            std::tuple(ZCMN_FORMAT_AAC, 44100, 2, 16, 2));
  EXPECT_STREQ(audio.label.name, "SoundHandler");
  EXPECT_STREQ(audio.label.language, "und");

  // The layout names both sample tables and then the media data, whatever their order in the file.
  // Each entry starts at the size field of its box, so the type is four bytes further on and the
  // stored size must equal the entry's.
  ASSERT_EQ(movie.info.layout_count, 3);
  for (int i = 0; i < 3; ++i) {
    const zmp4fd_layout_entry& entry = movie.info.layout[i];
    EXPECT_TRUE(has_text(movie.file.bytes, i < 2 ? "stbl" : "mdat", entry.start + 4));
    EXPECT_EQ(load_be<uint32_t>(&movie.file.bytes[entry.start]), entry.size);
  }

  const Movie surround(made("eac3.mp4", "ffmpeg -f lavfi -i sine=d=1:r=32000 -ac 6 -c:a eac3 \"$OUT\""));
  EXPECT_EQ(std::pair(surround.audio().sample_rate, surround.audio().channels), std::pair(32000, 6));
}

TEST(RealFiles, InfosDescribeOtherMuxersTracks) {
  REQUIRE_VECTORS();
  const auto open = [](const std::string& name) { return Movie(vector_path("mp4/" + name)); };
  EXPECT_EQ(open("video-rotation-90.mp4").video().rotation, 90);
  EXPECT_EQ(open("audio-ac3.mp4").audio().channels, 6);
  EXPECT_EQ(open("quicktime-entry-terminator.mov").audio(1).format, fourcc("mp4a"));
  EXPECT_EQ(open("frag-piff-vc1-wmapro.mp4").audio(0).media_type, ZCMN_MT_WMA_PRO);
  EXPECT_FALSE(open("frag-piff-vc1-wmapro.mp4").format(1).empty());
  EXPECT_EQ(open("frag-dash-muxed-cenc.mp4").video(0).format, fourcc("avc1"));
  EXPECT_EQ(open("bad-two-movies.mp4").info.video_count, 1);
  // 235 frames of 1024 samples at 48,000 Hz last about 5.013 s. The allowance of 25 ms is a little
  // more than one frame.
  EXPECT_NEAR(open("frag-piff-mfra.isma").info.duration, 235 * 1024 * 1e7 / 48000, 250'000);

  // Tracks 2 and 3 hold text, and track numbers run on across the kinds. Seeking in a text track
  // reports that nothing was found.
  const Movie subtitled = open("av-subtitles.3gp");
  zmp4fds_txt_info subtitle{};
  ASSERT_EQ(zmp4fd_get_info_txt(subtitled.get(), 2, &subtitle), ZMP4FD_OK);
  EXPECT_EQ(std::tuple(subtitled.info.text_count, subtitle.track, subtitle.media_type),
            std::tuple(2, 2, ZCMN_MT_TX3G));
  EXPECT_EQ(subtitled.open(2).seek(ticks_per_second), ZMP4FD_NOT_FOUND);
}

TEST(RealFiles, NoneDoesHarm) {
  REQUIRE_VECTORS();
  for (const std::string& path : vector_paths("mp4")) {
    // Declared first and so destroyed last, after the movie and its streams have given back what
    // they held.
    const LeakCheck leaks;
    const Movie movie(path);
    // Damaged files must open as well, even if they have no tracks to read.
    ASSERT_TRUE(movie.get()) << path;
    for (int track = 0; track < movie.info.track_count; ++track) {
      Stream stream = movie.open(track);
      for (int mode = 0; mode < 4; ++mode) {
        // Results are ignored here: a seek or read may fail, as long as it neither crashes nor
        // leaks. Each mode starts where the reads of the one before it left the stream.
        stream.seek(movie.info.duration / 2, mode);
        for (int i = 0; i < 20; ++i) stream.read();
      }
    }
  }
}

TEST(RealFiles, EveryAllocationMayFail) {
  REQUIRE_VECTORS();
  for (const char* name :
       {"av-location.mp4", "tags-itunes.m4a", "frag-dash-muxed-cenc.mp4", "frag-piff-mfra.isma"}) {
    // Read outside the lambda, so that loading the file is not among the allocations that fail.
    const ByteVector file = read_file(vector_path(std::string("mp4/") + name));
    // Nothing is expected of the results, as any step may fail. The later calls still run after a
    // failed open, with whatever handle there is; the duration is then still defined, because
    // `info` starts out zeroed.
    fail_each_allocation([&] {
      const Movie movie(file);
      Stream stream = movie.open();
      stream.seek(movie.info.duration * 3 / 4);
      stream.read();
    });
  }
}

}  // namespace
}  // namespace vemo::test
