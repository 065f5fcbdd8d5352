// Files from real muxers, against ffprobe and ffmpeg.
#include <algorithm>
#include <sstream>
#include <string>

#include "asf/reading.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

std::string plain() {
  // 100 s of stereo noise from a fixed seed. At 64 kbit/s this is 8000 bytes a second.
  return made("a.wma",
              "ffmpeg -f lavfi -i anoisesrc=d=100:c=pink:r=44100:seed=1 -ac 2 -c:a wmav2 -b:a 64k $OUT");
}
std::string small_packets() {
  // The audio blocks have 371 bytes, more than a whole packet of 200, so each must be put together
  // from several packets.
  return made("small.wma", "ffmpeg -i " + plain() + " -c copy -packet_size 200 $OUT");
}
std::string two_audio_streams() {
  // The same audio twice; only the first copy is labelled German.
  return made("aa.wma", "ffmpeg -i " + plain() + " -map 0 -map 0 -c copy -metadata:s:0 language=ger $OUT");
}
std::string with_video() {
  // 15 frames a second for 100 s are 1500 objects, and with -g 30 a key frame comes every 2 s. The
  // seek limits below depend on both.
  return made("av.wmv", "ffmpeg -f lavfi -i testsrc=s=176x144:r=15:d=100 -i " + plain() +
                            " -c:a copy -c:v wmv2 -g 30 $OUT");
}

// A stream's objects as ffprobe sizes and times them, with the bytes that ffmpeg copies out.
Objects reference(const std::string& path, const std::string& stream) {
  // The flags keep ffmpeg from splitting packets anew or filling in missing times, either of which
  // would differ from what the file stores.
  const std::string input = " -fflags +noparse+nofillin -i " + path;
  // The output is the bare bytes of all objects in a row, without boundaries; -copyinkf keeps
  // frames that come before the first key frame.
  const ByteVector bytes =
      read_file(made("objects", "ffmpeg" + input + " -map 0:" + stream + " -c copy -copyinkf -f data $OUT"));
  // Prints a time and then a size for each packet, one value on a line, in the order the loop
  // below reads them.
  std::istringstream list(output_of("ffprobe -v fatal -select_streams " + stream +
                                    " -show_entries packet=dts,size -of default=nw=1:nk=1" + input));
  Objects objects;
  ByteReader reader(bytes);
  for (int64_t time = 0, size = 0; list >> time >> size;) {
    // The sizes cut the joined bytes back into objects, so both commands must cover the same
    // packets.
    const Bytes object = reader.bytes(size);
    // The reader reports times before the end of the preroll as 0, whereas ffprobe gives them as
    // negative.
    objects.push_back({std::max<int64_t>(time, 0) * ms, {object.begin(), object.end()}});
  }
  return objects;
}

void expect_objects(const std::string& path, int index, const std::string& reference_stream, size_t count) {
  // Declared first and so destroyed last, once the stream and the file have released what they
  // hold.
  const LeakCheck leaks;
  SCOPED_TRACE(path + ", stream " + reference_stream);
  const DiskFile file(path);
  StreamReader stream(file.table(), index);
  const Objects objects = stream.rest();
  EXPECT_EQ(stream.result, ZWMF_END);
  // A fixed count guards against both sides being empty or short in the same way.
  EXPECT_EQ(objects.size(), count);
  EXPECT_EQ(objects, reference(path, reference_stream));
}

TEST(RealFiles, ObjectsEqualThoseOfFfmpeg) {
  expect_objects(plain(), 0, "a:0", 2154);
  // Repacking changes the packets but not the objects, hence the same count.
  expect_objects(small_packets(), 0, "a:0", 2154);
  expect_objects(two_audio_streams(), 1, "a:1", 2154);
  expect_objects(with_video(), 0, "v:0", 1500);
  expect_objects(with_video(), 1, "a:0", 2154);
}

TEST(RealFiles, ObjectsOfOtherMuxersEqualThoseOfFfmpeg) {
  REQUIRE_VECTORS();
  const struct {
    const char* name;
    // Counts streams of all kinds, whereas the reference stream counts within its kind. In
    // audio-image-stream.wma the audio is therefore index 1 but a:0.
    int index;
    const char* reference_stream;
    size_t count;
  } cases[] = {
      {"audio-basic.wma", 0, "a:0", 11},
      {"audio-empty-index.wma", 0, "a:0", 4},
      {"audio-mp3.asf", 0, "a:0", 40},
      {"audio-hidden-stream.wma", 0, "a:0", 6},
      {"audio-hidden-stream.wma", 1, "a:1", 3},
      {"audio-image-stream.wma", 1, "a:0", 79},
      {"tags-sort-order.wma", 0, "a:0", 46},
      {"tags-genre-id.wma", 0, "a:0", 14},
      {"tags-pictures.wma", 0, "a:0", 2},
      {"tags-bad-track-number.wma", 0, "a:0", 3},
      {"av-compressed-payloads.asf", 0, "a:0", 107},
      {"av-compressed-payloads.asf", 1, "v:0", 153},
      {"av-index.wmv", 0, "a:0", 110},
      {"av-index.wmv", 1, "v:0", 474},
      {"av-payload-extensions.wmv", 0, "a:0", 10},
      {"video-index-4-entries.wmv", 0, "v:0", 1},
  };
  for (const auto& [name, index, reference_stream, count] : cases) {
    expect_objects(vector_path(std::string("asf/") + name), index, reference_stream, count);
  }
}

TEST(RealFiles, DamagedOnesAreRefusedOrEndWhereTheFileEnds) {
  REQUIRE_VECTORS();
  for (const std::string name :
       {"bad-object-size-0", "bad-object-size", "bad-zero-fields", "bad-header-size", "broadcast"}) {
    // The temporary file outlives the demuxer, as both last to the end of the expression and are
    // destroyed in reverse order.
    EXPECT_EQ(Demuxer(DiskFile(vector_path("asf/" + name + ".wma")).table()).error, ZWMF_MALFORMED) << name;
  }
  // Four whole objects, then what the file holds of the fifth.
  expect_objects(vector_path("asf/bad-truncated.wma"), 0, "a:0", 5);
}

TEST(RealFiles, APipedFileOpensWithoutPackets) {
  // ffmpeg can't go back in a pipe to fill in the header, so the duration and the packet count
  // stay unset although two seconds of audio follow.
  const DiskFile file(made("piped.wma", "ffmpeg -i " + plain() + " -t 2 -c copy -f asf - >$OUT"));
  StreamReader stream(file.table());
  EXPECT_EQ(stream.demuxer.info.duration, 0);
  // A seek to 0 must succeed even where there is no packet to land on.
  EXPECT_EQ(stream.seek(0), 0);
  EXPECT_EQ(stream.rest().size(), 0U);
  EXPECT_EQ(stream.result, ZWMF_END);
}

TEST(RealFiles, StreamsAreDescribed) {
  const DiskFile file(with_video());
  const Demuxer demuxer(file.table());
  EXPECT_EQ(demuxer.info.stream_count, 2);
  EXPECT_EQ(demuxer.info.video_count, 1);
  EXPECT_EQ(demuxer.info.audio_count, 1);
  EXPECT_EQ(demuxer.info.format[0], fourcc("WMV2"));
  EXPECT_NEAR(demuxer.info.duration, 100'000 * ms, 200 * ms);
  ASSERT_EQ(demuxer.info.layout_count, 3U);
  const auto& [header, data, index] =
      std::tie(demuxer.info.layout[0], demuxer.info.layout[1], demuxer.info.layout[2]);
  // The parts must join without gaps and reach the end of the file: the header ends where the data
  // begins, and the index follows directly.
  EXPECT_EQ(header.size, data.offset);
  EXPECT_EQ(data.offset + data.size, index.offset);
  EXPECT_EQ(index.offset + index.size, read_file(with_video()).size());

  const zwmfds_aud_info audio = demuxer.audio(1);
  // The 64 kbit/s of plain() are 8000 bytes per second; copying the audio next to the video keeps
  // its format.
  EXPECT_EQ(std::tuple(audio.format, audio.sample_rate, audio.channels, audio.bits, audio.bytes_per_second),
            std::tuple(0x161U, 44100U, 2U, 16U, 8000U));
  EXPECT_EQ(audio.block_align, 371U);
  EXPECT_EQ(audio.buffer_size, 4472U);
  zwmfd_vid_info video;
  ASSERT_EQ(zwmfd_get_info_vid(demuxer.handle.get(), 0, &video), ZWMF_OK);
  EXPECT_EQ(std::tuple(video.width, video.height, video.bit_count, video.has_index),
            std::tuple(176U, 144U, 24U, 1U));

  EXPECT_EQ(Demuxer(DiskFile(two_audio_streams()).table()).audio().language, fourcc("ger\0"));
}

TEST(RealFiles, HeadersOfOtherMuxersAreUnderstood) {
  REQUIRE_VECTORS();
  const auto open = [](const std::string& name) {
    // The file is gone once this returns. Callers may only ask for what was gathered on opening,
    // and must not open or read a stream.
    return Demuxer(DiskFile(vector_path("asf/" + name)).table());
  };
  const Demuxer bit_rates = open("audio-hidden-stream.wma");
  EXPECT_EQ(std::tuple(bit_rates.audio(0).sample_rate, bit_rates.audio(0).buffer_size),
            std::tuple(16000U, 400U));
  EXPECT_EQ(std::tuple(bit_rates.audio(1).sample_rate, bit_rates.audio(1).buffer_size),
            std::tuple(8000U, 640U));
  EXPECT_EQ(open("audio-image-stream.wma").info.kind[0], uint32_t{ZCMN_STREAM_OTHER});
  EXPECT_EQ(open("video-index-4-entries.wmv").info.layout_count, 2U);
  // A track that isn't a number is reported as 0, and the rest of the tags remain available.
  EXPECT_EQ(open("tags-bad-track-number.wma").info.tags->track, 0);
  EXPECT_EQ(open("drm-headers.wma").info.protection->flags,
            uint32_t{ZWMF_HAS_ENCRYPTION | ZWMF_HAS_EXTENDED_ENCRYPTION});

  const auto expect_tag = [&](const std::string& name, zcmn_tag_text zcmn_tag_block::*slot,
                              const std::string& key) {
    const Demuxer demuxer = open(name);
    const zcmn_tag_text& tag = demuxer.info.tags->*slot;
    // ffprobe ends the value with a newline. tr turns it into a zero, and iconv makes that the
    // two-byte terminator which the stored tag includes.
    const std::string expected =
        output_of("ffprobe -v fatal -show_entries format_tags=" + key + " -of default=nw=1:nk=1 " +
                  vector_path("asf/" + name) + " | tr '\\n' '\\0' | iconv -f UTF-8 -t UTF-16LE");
    EXPECT_EQ(text_of({tag.text, tag.length}), expected) << name;
  };
  expect_tag("tags-sort-order.wma", &zcmn_tag_block::title, "title");
  expect_tag("tags-sort-order.wma", &zcmn_tag_block::album_artist, "album_artist");
  expect_tag("tags-genre-id.wma", &zcmn_tag_block::genre, "genre");
  EXPECT_EQ(open("tags-sort-order.wma").info.tags->pictures[0].kind, ZCMN_PICTURE_JPEG);
}

// Seeks all over the file; each must land within the given distances before and after its target.
void expect_seeks(const std::string& path, int index, int mode, int64_t most_before, int64_t most_after) {
  SCOPED_TRACE(path + ", stream " + std::to_string(index) + ", mode " + std::to_string(mode));
  const DiskFile file(path);
  StreamReader stream(file.table(), index);
  // Reads to the end first, to have every object at hand for comparison. The same stream then
  // serves the seeks, so the first one starts from the end of the file.
  const Objects all = stream.rest();
  for (int step = 1; step < 40; ++step) {
    // 17 and 40 have no common factor, so the steps reach each multiple from 1 to 39 once, in
    // mixed order: 17, 34, 11, 28. This gives seeks in both directions, up to 78% of the duration,
    // which leaves objects to read after the last target.
    const int64_t target = stream.demuxer.info.duration / 50 * (step * 17 % 40);
    const int64_t reached = stream.seek(target, mode);
    ASSERT_EQ(stream.result, ZWMF_OK) << target;
    // Negative when the seek lands after its target, which the next check limits.
    EXPECT_LE(target - reached, most_before) << target;
    EXPECT_LE(reached - target, most_after) << target;
    const auto expected = std::ranges::find(all, reached, &Object::time);
    // Also fails when no object has the reported time, since find then returns the end.
    ASSERT_GE(all.end() - expected, 2) << target;
    EXPECT_EQ(stream.next(), expected[0]);
    // The second object shows that reading continues in order, not just that the first was found.
    EXPECT_EQ(stream.next(), expected[1]);
  }
}

TEST(RealFiles, ReadingGoesOnAtTheTimeThatASeekReports) {
  expect_seeks(plain(), 0, ZWMF_SEEK_TIME, 500 * ms, 500 * ms);
  // A packet of 200 bytes holds at most 25 ms at 8000 bytes a second, so the seek can be held to a
  // closer limit than with the larger packets of plain().
  expect_seeks(small_packets(), 0, ZWMF_SEEK_TIME, 100 * ms, 100 * ms);
  expect_seeks(two_audio_streams(), 1, ZWMF_SEEK_TIME, 300 * ms, 300 * ms);
  expect_seeks(two_audio_streams(), 0, ZWMF_SEEK_NEXT_KEY, 300 * ms, 300 * ms);
  expect_seeks(with_video(), 0, ZWMF_SEEK_TIME, 2000 * ms, 0);  // a key frame every 2 s
  expect_seeks(with_video(), 1, ZWMF_SEEK_TIME, 3200 * ms, 0);
  // With key frames 2 s apart the closest is never more than 1 s away, on either side.
  expect_seeks(with_video(), 0, ZWMF_SEEK_CLOSEST_KEY, 1000 * ms, 1000 * ms);
  // The next key frame can be a whole interval after the target.
  expect_seeks(with_video(), 0, ZWMF_SEEK_NEXT_KEY, 1000 * ms, 2000 * ms);
}

TEST(RealFiles, IndexesOfOtherMuxersLeadToTheirObjects) {
  REQUIRE_VECTORS();
  // The limits follow the sparse key frames of these files. With 0 after the target, a seek may
  // never skip past what was asked for.
  expect_seeks(vector_path("asf/av-index.wmv"), 1, ZWMF_SEEK_TIME, 10'100 * ms, 0);
  expect_seeks(vector_path("asf/av-compressed-payloads.asf"), 1, ZWMF_SEEK_TIME, 10'000 * ms, 0);
}

}  // namespace
}  // namespace vemo::test
