/*
 * Tests the Ogg demuxer from the outside: each test gets a file, either stored, made by an encoder
 * or muxer run on the spot, or put together page by page, opens it as an OggFile and checks what
 * the library reports. The pages built by hand fix granules and packet bytes, so durations and
 * packets can be compared exactly. Where an outside tool chose the layout, the expected values
 * come from that tool's input or from a full read of the same file. An OggFile holds a demuxer and
 * one open stream; open(i) changes to stream i and starts at its first packet.
 */
#include "ogg_support.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

// Keeps stream order and asks video streams through audio() as well, since only the media type is
// read. One comparison therefore checks the number, order and type of the streams.
std::vector<zcmn_mt> media_types(const OggFile& file) {
  std::vector<zcmn_mt> types;
  for (uint32_t i = 0; i < file.info.stream_count; ++i) types.push_back(file.audio(i).media_type);
  return types;
}

std::string_view text(const zcmn_tag_text& slot) { return text_of({slot.text, slot.length}); }

ByteVector joined(const std::vector<Packet>& packets) {
  ByteBuilder bytes;
  for (const Packet& packet : packets) bytes.append(packet.bytes);
  return bytes;
}

// 4 s at 25 frames per second give 100 frames, and -g 12 allows at most 12 frames from one key
// frame to the next. The options follow the first input, so they can add a second input as well as
// choose codecs.
std::string test_pattern(const std::string& name, const std::string& options) {
  return made(name, "ffmpeg -f lavfi -i testsrc=d=4:s=96x64:r=25 " + options + " -g 12 $OUT");
}

std::string theora_and_vorbis() {
  return test_pattern("av.ogv", "-f lavfi -i sine=440:d=4 -c:v libtheora -c:a libvorbis");
}

TEST(OggReader, FindsTheStreamsOfRealFiles) {
  REQUIRE_VECTORS();
  const struct {
    const char* name;
    std::vector<zcmn_mt> types;
    int64_t last_granule = 0;  // of the first stream, where it is known
  } cases[] = {
      {"floor0-residue0-stereo.ogg", {323}, 6298419},
      {"blocks-512-4096-mono.ogg", {323}, 6602752},
      {"two-vorbis-streams.ogg", {323, 323}, 40},
      {"comment-130k.ogg", {323}, 162496},
      {"setup-over-two-pages.ogg", {323}, 182080},
      {"theora-one-frame-vorbis.ogv", {323}, 240000},
      {"flac-in-ogg.oga", {322}, 131568},
      {"theora-vorbis.ogg", {112, 323}},
      {"skeleton-theora-vorbis-cut.ogv", {112, 323}},
      {"rate-4294967295.ogg", {323}},
      {"zero-rate-zero-channels.ogg", {323}},
      {"one-audio-packet.ogg", {}},
      {"junk-after-first-page.ogg", {323}, 131568},
  };
  for (const auto& [name, types, last_granule] : cases) {
    SCOPED_TRACE(name);
    const OggFile file(vector_path("ogg/") + name);
    ASSERT_TRUE(file.demuxer);
    ASSERT_EQ(media_types(file), types);
    if (last_granule == 0) continue;
    // Multiplying before dividing keeps the fraction of a second: granule 40 divided by the sample
    // rate first would give 0.
    EXPECT_EQ(file.info.duration, last_granule * second / file.audio(0).sample_rate);
  }
}

TEST(OggReader, ReadsTheOddRealFiles) {
  REQUIRE_VECTORS();
  const auto path = [](const char* name) { return vector_path("ogg/") + name; };
  const std::vector<Packet> packets = OggFile(path("data-after-last-page.ogg")).read_all();
  EXPECT_EQ(packets.size(), 161U);
  EXPECT_EQ(packets.back().result, ZOGGD_END);
  EXPECT_EQ(OggFile(path("6-channels.ogg")).audio(0).channels, 6U);

  // Its last page holds all its audio, so its last packet starts where the header pages end.
  OggFile two(path("two-vorbis-streams.ogg"));
  two.open(1);
  EXPECT_EQ(two.read_all().back().start, 0);

  OggFile large(path("large-pages.ogg"));
  // The loop stops at the first result that is not ZOGGD_OK. Expecting ZOGGD_TOO_LONG there shows
  // that a packet above 16384 bytes comes before the end and is not passed off as whole.
  int result = ZOGGD_OK;
  while (result == ZOGGD_OK) result = large.read(16384).result;
  EXPECT_EQ(result, ZOGGD_TOO_LONG);

  const OggFile cover(path("cover-art.ogg"));
  ASSERT_TRUE(cover.info.tags);
  EXPECT_EQ(text(cover.info.tags->title), "Sample Title");
  EXPECT_EQ(text(cover.info.tags->artist), "Sample Artist");
  EXPECT_EQ(cover.info.tags->picture_count, 0);
}

TEST(OggReader, DescribesAVorbisStream) {
  const ByteVector identification = identification_header(2, 44100);
  const ByteVector setup = VorbisBits().header(5).put(42, 8);
  // The second number of a page is its granule: 441000 samples at 44100 Hz make the 10 s expected
  // below. append changes bytes itself, so bytes holds all three pages when it is opened again
  // further down.
  ByteBuilder bytes = page(7, 0, {identification}).append(page(7, 0, {comment_header(), setup}));
  OggFile file(bytes.append(page(7, 441000, {pattern(9), pattern(4)})));
  EXPECT_EQ(file.info.duration, 10 * second);
  EXPECT_EQ(file.info.tags, nullptr);
  // The format is the identification and setup headers back to back, without the comment header
  // that lies between them in the file.
  EXPECT_EQ(file.format(), ByteBuilder().append(identification).append(setup));
  zoggds_aud_info audio = {};
  ASSERT_EQ(zoggds_get_info_aud(file.stream.get(), &audio), ZOGGD_OK);
  EXPECT_EQ(
      (std::vector{audio.sample_rate, audio.bits, audio.channels, audio.parsed, audio.bytes_per_second}),
      (std::vector<uint32_t>{44100, 16, 2, 1, 8000}));

  uint32_t length = 0;
  // Without a buffer the call only tells the length of the next packet and does not consume it:
  // the read below still gets the same 9 bytes.
  EXPECT_EQ(zoggds_get_frm(file.stream.get(), nullptr, 0, &length, nullptr, nullptr), ZOGGD_OK);
  EXPECT_EQ(length, 9U);
  EXPECT_EQ(file.read().bytes, pattern(9));
  file.open(0);
  EXPECT_EQ(file.read().bytes, pattern(9));
  // A duration handed in is reported as it is, in place of the 10 s the granules give.
  EXPECT_EQ(OggFile(bytes, 123).info.duration, 123);

  zoggds_vid_info video = {};
  int64_t time = 0;
  int32_t error = 0;
  EXPECT_EQ(zoggds_get_info_vid(file.stream.get(), &video), ZOGGD_BAD_ARGUMENT);
  EXPECT_EQ(zoggds_seek(file.stream.get(), &time, &time, 3), ZOGGD_BAD_ARGUMENT);
  EXPECT_EQ(zoggd_get_info(nullptr, &file.info), ZOGGD_BAD_ARGUMENT);
  EXPECT_FALSE(zoggds_open(file.demuxer.get(), 1, &error));
  EXPECT_EQ(error, ZOGGD_BAD_ARGUMENT);
  // Cleared so that the next check cannot pass on the value left by the call before.
  error = 0;
  EXPECT_FALSE(zoggds_open(file.demuxer.get(), 0, &error));  // the stream has a handle already
  EXPECT_EQ(error, ZOGGD_BAD_ARGUMENT);
  // The refused calls have not moved the open stream: its second packet is still the next one.
  EXPECT_EQ(file.read().bytes, pattern(4));
  EXPECT_EQ(OggFile(pattern(100)).error, ZOGGD_NOT_FOUND);
}

TEST(OggReader, DescribesTheoraAndSeeksToItsKeyFrames) {
  OggFile file(theora_and_vorbis());
  ASSERT_EQ(media_types(file), (std::vector{112, 323}));
  // With two streams, 11 can only mean one of each kind: two audio streams would give 2, two video
  // streams 20.
  EXPECT_EQ(file.info.audio_count + 10 * file.info.video_count, 11U);
  file.open(0);
  zoggds_vid_info video = {};
  ASSERT_EQ(zoggds_get_info_vid(file.stream.get(), &video), ZOGGD_OK);
  EXPECT_EQ((std::vector{video.width, video.height, video.frames_per_second}),
            (std::vector<uint32_t>{96, 64, 25}));
  EXPECT_GT(video.last_page, 2U);

  // Key frames are 1, 13, 25 ..., and their packets have bit 6 clear. A frame starts where the page before
  // the one that completes it ends: the last page holds frames 98 to 100.
  constexpr int64_t frame = second / 25;
  // Key frames start at 0, 12, 24, 36, 48, 60 ... frames, so 48 is the last one not after 55, and
  // the next one from there is 60.
  EXPECT_EQ(file.seek(55 * frame), 48 * frame);
  EXPECT_EQ(file.seek(0, ZOGGD_SEEK_NEXT_KEY), 60 * frame);
  EXPECT_EQ(file.read().bytes[0] & 0x40, 0);
  // The key frame at 60 has just been read, so it is now the nearest one behind the position; 48
  // would be one too far.
  EXPECT_EQ(file.seek(0, ZOGGD_SEEK_PREVIOUS_KEY), 60 * frame);
  EXPECT_EQ(file.read_all().back().start, 97 * frame);
}

TEST(OggReader, ReadsBothFlacMappings) {
  const std::string options = " -s --no-padding --no-seektable -T TITLE=Noise ";
  // An Ogg page holds at most 255 * 255 = 65025 bytes of packets, so this tag makes the comment
  // header run over more than one page. Only the Ogg file gets it.
  const std::string long_tag = "-T X=$(head -c 100000 /dev/zero | tr '\\0' x) ";
  OggFile file(made("f.oga", "flac --ogg" + options + long_tag + "-o $OUT " + pink_noise(1)));
  const ByteVector native = read_file(made("f.flac", "flac" + options + "-o $OUT " + pink_noise(1)));
  ASSERT_EQ(media_types(file), std::vector{322});
  EXPECT_EQ(file.info.duration, second);
  EXPECT_EQ(text(file.info.tags->title), "Noise");
  const ByteVector frames = joined(file.read_all());
  EXPECT_GT(frames.size() + 200, native.size());
  // Compared from the end backwards, the joined packets must be the tail of the native file. With
  // the size check above, less than 200 bytes of the native file, its headers, may be absent from
  // them.
  EXPECT_TRUE(std::equal(frames.rbegin(), frames.rend(), native.rbegin()));

  // 96 kHz, 6 channels of 24 bits, blocks of 4096, no frame sizes.
  ByteBuilder block = ByteBuilder().u32be(0x80000022).u16be(4096).u16be(4096).fill(6);
  // The rate takes the top 20 bits, then come 3 bits of channels and 5 of sample size, both stored
  // less one: 5 for 6 channels, 23 for 24 bits. The total of samples stays 0, which means unknown.
  block.u64be(96000ULL << 44 | 5ULL << 41 | 23ULL << 36).fill(16);
  OggFile old(page(1, 0, {ByteBuilder().text("fLaC"), block}).append(page(1, 48000, {pattern(8, 255), {1}})));
  ASSERT_EQ(media_types(old), std::vector{322});
  const zoggds_aud_info audio = old.audio(0);
  EXPECT_EQ((std::vector{audio.buffer_size, audio.sample_rate, audio.bits, audio.channels}),
            (std::vector<uint32_t>{4096 * 24 * 6, 96000, 24, 6}));
  EXPECT_EQ(old.format(), ByteBuilder().text("fLaC").append(block));
  EXPECT_EQ(old.read().bytes, pattern(8, 255));
}

TEST(OggReader, ReadsOgmAsItsMuxerWritesIt) {
  const std::string noise = pink_noise(4);
  const std::string ac3 = made("a.ac3", "ffmpeg -i " + noise + " $OUT");
  OggFile file(made("x.ogm", "ogmmerge -o $OUT " + test_pattern("v.avi", "-c:v mpeg4 -vtag XVID") + " " +
                                 made("a.mp3", "lame --quiet -t " + noise + " $OUT") + " " + ac3 + " " +
                                 encoded_noise(4) + " >/dev/null 2>&1"));
  ASSERT_EQ(media_types(file), (std::vector{102, 305, 307, 323}));
  EXPECT_NEAR(file.info.duration, 4 * second, second / 10);
  zoggds_vid_info video = {};
  ASSERT_EQ(zoggd_get_info_vid(file.demuxer.get(), 0, &video), ZOGGD_OK);
  EXPECT_EQ((std::vector{video.width, video.height, video.frames_per_second}),
            (std::vector<uint32_t>{96, 64, 25}));
  EXPECT_EQ(file.audio(1).sample_rate, 44100U);
  EXPECT_EQ(file.audio(2).channels, 2U);

  file.open(0);
  // The seek may land up to half a second off, but the packet read next must be a key frame, or a
  // decoder could not start there.
  EXPECT_NEAR(file.seek(3 * second), 3 * second, second / 2);
  const ByteVector frame = file.read().bytes;
  EXPECT_TRUE(zcmn_is_vkeyfrm(ZCMN_MT_MPEG4, frame.data(), static_cast<int32_t>(frame.size())));
  file.open(2);
  const ByteVector packet = file.read().bytes;
  // The first packet must be the very bytes the AC-3 file starts with, so nothing of the OGM
  // packet head may be left on it. The size check keeps an empty packet from passing as equal.
  EXPECT_TRUE(packet.size() > 255 && std::equal(packet.begin(), packet.end(), read_file(ac3).begin()));
}

TEST(OggReader, StripsTheHeadsOfOgmPackets) {
  const auto header = [](std::string_view subtype) -> ByteVector {
    // The octal escape ends after three digits, so the a of audio is not drawn into it. The 56
    // counts the bytes after the first one: 8 of type, 4 of subtype, these 4, 8 + 8 for time unit
    // and rate, and 24 more.
    ByteBuilder bytes = ByteBuilder().text("\001audio").fill(3).text(subtype).u32le(56);
    return bytes.u64le(second).u64le(22050).u32le(1).u32le(768).u32le(16).u16le(2).u16le(1).u32le(4000).fill(
        4);
  };
  const auto headed = [](ByteVector head, size_t size) -> ByteVector {
    return ByteBuilder().append(head).append(pattern(size, 1));
  };
  ByteBuilder bytes = page(1, 0, {header("0050")}).append(page(2, 0, {header("00ff")}));
  // The top two bits of a head's first byte count the length bytes behind it: 0x88 has two, 0x48
  // has one, 0 and 0x08 have none. The fourth packet has no head and must come back whole. Granule
  // 22050 at 22050 samples per second gives the duration of one second.
  OggFile file(bytes.append(page(2, 22050,
                                 {headed({0x88, 9, 9}, 600),
                                  headed({0x48, 9}, 5),
                                  headed({0}, 5),
                                  pattern(5, 1),
                                  headed({0x08}, 600),
                                  headed({0x08}, 7),
                                  {0}})));
  ASSERT_EQ(media_types(file), std::vector{306});
  EXPECT_EQ(file.info.duration, second);
  for (const size_t size : {600, 5, 5, 5}) EXPECT_EQ(file.read().bytes, pattern(size, 1));
  // A buffer of 10 bytes gets the first 10 of 600. The rest is dropped, since the next read
  // returns the packet of 7 bytes and not the remainder.
  const Packet cut = file.read(10);
  EXPECT_EQ(cut.result, ZOGGD_TOO_LONG);
  EXPECT_EQ(cut.bytes, pattern(10, 1));
  EXPECT_EQ(file.read().bytes, pattern(7, 1));
}

// Every seek must land on the first packet of the first page that ends at or after its target, and report
// where that packet's audio starts. That packet follows the first one after which the stream stands on that
// page, unless it is the first packet, which has not left that page.
void expect_exact_seeks(OggFile& file, const std::vector<Packet>& packets, int64_t step) {
  // Needs at least two packets. It tells whether the first packet leaves the stream where it
  // stood, by whether the second starts at the start or at the end of the first.
  const bool first_stays = packets[1].start == packets[0].start || packets[1].start == packets[0].end;
  // Targets run backwards from one second before the end, so each seek goes back past what was
  // read after the one before. step must be above 0, or the loop does not end.
  for (int64_t target = file.info.duration - second; target > 0; target -= step) {
    // The search halves the list, so the packets must be in order of their ends. It finds the
    // first one that ends at or after the target; the step below then moves to the one that
    // follows it.
    auto wanted = std::ranges::lower_bound(packets, target, {}, &Packet::end);
    if (wanted != packets.begin() || !first_stays) ++wanted;
    ASSERT_LE(wanted->start, target);
    ASSERT_EQ(file.seek(target), wanted->start) << target;
    ASSERT_EQ(file.read().bytes, wanted->bytes) << target;
  }
}

// The engine hands a stream its quit flag; a stream opened later on the same index has no stop of its own.
TEST(OggReader, AStopCheckEndsWithItsHandle) {
  OggFile file(encoded_noise(100));
  // Asks for a stop at its first call, so a seek that consults it has to give up.
  const zcmn_stop always = {[](const void*) -> int32_t { return 1; }, nullptr};
  ASSERT_EQ(zoggds_set_stop(file.stream.get(), &always), ZOGGD_OK);
  int64_t target = 50 * second;
  int64_t reached = 0;
  EXPECT_NE(zoggds_seek(file.stream.get(), &target, &reached, ZOGGD_SEEK_TIME), ZOGGD_OK);
  file.open(0);
  EXPECT_NEAR(file.seek(50 * second), 50 * second, second / 2);
}

TEST(OggReader, SeeksLandWithinAPageWhereverTheBytesLie) {
  // trim drops the first 40 s of noise and pad puts 40 s of silence in their place, so the length
  // stays 100 s. Silence takes far fewer bytes than noise, so a position guessed from the share of
  // time is far off.
  const std::string silent_start =
      made("intro.ogg", "sox " + pink_noise(100) + " i.wav trim 40 pad 40; oggenc -Q -q4 -s 2 -o $OUT i.wav");
  const std::string chain = made("chain.ogg", "cat " + encoded_noise(100) + " " + silent_start + " >$OUT");
  for (const std::string& path : {silent_start, chain}) {
    SCOPED_TRACE(path);
    OggFile file(path);
    // This holds for the chain too: its second part adds nothing to the 100 s of the first.
    EXPECT_EQ(file.info.duration, 100 * second);
    // The packet list comes from a second OggFile, so the one under test has to seek without
    // having read the file through.
    expect_exact_seeks(file, OggFile(path).read_all(), 5 * second);

    int64_t target = 200 * second;
    int64_t reached = 0;
    EXPECT_EQ(zoggds_seek(file.stream.get(), &target, &reached, ZOGGD_SEEK_TIME), ZOGGD_OK);
    // A target past the end is not refused: it is written back as the duration, and the seek goes
    // there.
    EXPECT_EQ(target, 100 * second);
    EXPECT_NEAR(reached, target, second / 2);
    EXPECT_EQ(file.seek(-1), 0);
  }
}

TEST(OggReader, ReadingBuildsAnIndexThatSparesSeeksTheSearch) {
  ByteBuilder bytes = page(1, 0, {identification_header(1, 1000), VorbisBits().header(5)});
  // Each page ends one second after the page before, as 1000 samples at 1000 Hz are added. The
  // second packet grows with i, so no two pages have the same size.
  for (int i = 1; i <= 600; ++i) bytes.append(page(1, 1000 * i, {pattern(2000, 2 * i), pattern(i)}));
  OggFile file(bytes);
  file.seek(500 * second);
  file.read_all();  // must not be indexed, or all before it would count as covered
  file.seek(0);
  const std::vector<Packet> packets = file.read_all();
  // The extra unit in the step takes the targets after the first off the whole seconds at which
  // the pages end.
  expect_exact_seeks(file, packets, 7 * second + 1);

  file.file.bytes_read = 0;
  file.seek(450 * second);  // an entry of the second chunk
  // Two blocks of 4096 bytes are the limit, in a file with more than 1.38 million bytes of
  // packets.
  EXPECT_LE(file.file.bytes_read, 2 * 4096);
}

TEST(OggReader, SurvivesTheFailureOfEachAllocation) {
  // Read before the failures start, so they hit the demuxer's work and not the making of the
  // input.
  const ByteVector bytes = read_file(theora_and_vorbis());
  fail_each_allocation([&] {
    OggFile file(bytes);
    if (file.demuxer) {
      EXPECT_EQ(media_types(file), (std::vector{112, 323}));  // no stream may be left out for want of memory
    } else {
      EXPECT_EQ(file.error, ZOGGD_NO_MEMORY);
    }
    // Nothing is checked here: the packets are read so that allocations made while reading fail in
    // their turn too.
    if (file.stream) file.read_all();
  });
}

}  // namespace
}  // namespace vemo::test
