/*
 * Tests reading of ADTS files, where each frame has its own header with sync word and length.
 * Small helpers build numbered frames with chosen header fields, and the tests join them with
 * tags, junk, cut frames or long gaps before giving them to AacReader. The number at the start of
 * each payload shows which frames were kept and where a seek landed. The duration found on opening
 * is checked against the frames then delivered, since scan and reading must agree. Other tests
 * cover real files, limits on how much is read, indexed and estimated seeks, and failures.
 */
#include "aacfile/headers.h"
#include "reader.h"
#include "support/byte_builder.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

// The defaults describe a frame of the stream most tests use: MPEG-4, profile 1, 44,100 Hz and no
// CRC. A fullness of 0x7FF marks a variable rate; tests that need a constant rate set 5.
struct Header {
  bool is_mpeg2 = false;
  int layer = 0;
  bool has_crc = false;
  int profile = 1;
  int rate_index = 4;
  int fullness = 0x7FF;
  int length = -1;  // in place of the true one
};

// Its payload starts with `number`.
ByteVector payload(int number, size_t size = 20) { return ByteBuilder().u32be(number).fill(size - 4, 0x11); }

ByteVector frame(const ByteVector& block, const Header& header = {}) {
  // The length field counts the header too: a 20-byte payload gives 27, or 29 with a CRC. Tests of
  // bad lengths put in their own value while the bytes stay as they are.
  const int64_t length = header.length >= 0 ? header.length : std::ssize(block) + (header.has_crc ? 9 : 7);
  BitBuilder bits;
  // The header bit says that the CRC is absent, hence the negation.
  bits.put(0xFFF, 12).flag(header.is_mpeg2).put(header.layer, 2).flag(!header.has_crc).put(header.profile, 2);
  bits.put(header.rate_index, 4).put(2, 4).put(0, 4).put(length, 13).put(header.fullness, 11).put(0, 2);
  // The fields above fill 56 bits, exactly 7 bytes. The two CRC bytes are filler, not a computed
  // checksum, so the tests with a CRC hold only while the reader does not verify it.
  return ByteBuilder().append(bits.bytes()).fill(header.has_crc ? 2 : 0, 0xCC).append(block);
}

// Frames from `longer_from` on are twice as long.
ByteBuilder frames(int count, const Header& header = {}, int longer_from = INT32_MAX) {
  ByteBuilder file;
  // With the 7-byte header a frame takes 27 bytes, or 54 from `longer_from` on. Estimates from the
  // byte rate depend on this exact ratio.
  for (int i = 0; i < count; ++i) file.append(frame(payload(i, i < longer_from ? 20 : 47), header));
  return file;
}

// An ID3v2 tag whose picture holds what looks like two frames of another rate.
ByteVector id3_tag_with_frames() {
  // The body is 5 + 2 * 27 + 5 = 64 bytes. ID3v2 stores sizes with 7 bits to a byte, so the plain
  // big-endian number written below is right only while the body stays under 128 bytes.
  const ByteVector body = ByteBuilder().fill(5).append(frames(2, {.rate_index = 11})).fill(5);
  return ByteBuilder().text("ID3").u8(4).u8(0).u8(0).u32be(static_cast<uint32_t>(body.size())).append(body);
}

// Gives -1 for every result but ZAACFD_OK, so the end and an error look alike here. Tests that
// care which it was call read() themselves.
int next_number(AacReader& reader) {
  return reader.read() == ZAACFD_OK ? static_cast<int>(load_be<uint32_t>(reader.block.data())) : -1;
}

TEST(Adts, DescribesAndDeliversARealFile) {
  const std::string path = encoded_aac("-b:a 48k");
  const Blocks blocks = read_adts(path).blocks;
  const ByteVector file = read_file(path);
  AacReader reader(file);
  const zaacfd_info& info = reader.info;
  ASSERT_EQ(reader.error, ZAACFD_OK);
  EXPECT_EQ(std::tuple(info.format_tag, info.stream_type, info.max_frame_bytes, info.seekable, info.is_vbr),
            std::tuple(255, 1, 4608, 1, 1));
  EXPECT_EQ(std::tuple(info.sample_rate, info.bits, info.channels), std::tuple(44100, 16, 2));
  EXPECT_EQ(info.duration, std::ssize(blocks) * block_ticks);
  EXPECT_EQ(info.bytes_per_second, std::ssize(file) * 10'000'000LL / info.duration);
  EXPECT_TRUE(reader.read_all() == blocks);
  EXPECT_EQ(reader.start, info.duration - block_ticks);
  EXPECT_EQ(reader.end, info.duration);

  uint8_t config[2] = {};
  uint32_t length = 0;
  // A null buffer of size 0 asks for the length alone. A null buffer with a size, or a buffer that
  // is too small, is an argument error.
  EXPECT_EQ(zaacfd_get_fmt(reader.handle.get(), nullptr, 0, &length), ZAACFD_OK);
  EXPECT_EQ(length, 2U);
  EXPECT_EQ(zaacfd_get_fmt(reader.handle.get(), nullptr, 2, &length), ZAACFD_BAD_ARGUMENT);
  EXPECT_EQ(zaacfd_get_fmt(reader.handle.get(), config, 1, &length), ZAACFD_BAD_ARGUMENT);
  EXPECT_EQ(zaacfd_get_fmt(reader.handle.get(), config, 2, &length), ZAACFD_OK);
  // 0x1210 is 00010 0100 0010 000 in bits: object type 2 (profile 1 plus 1), rate index 4 and 2
  // channels.
  EXPECT_EQ(load_be<uint16_t>(config), 0x1210);
  EXPECT_EQ(zaacfd_frequency_index(8000), 11);
  EXPECT_EQ(zaacfd_frequency_index(44101), -1);
}

TEST(Adts, StripsACrcButCountsItInAQuery) {
  AacReader reader(frames(3, {.has_crc = true}));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(reader.query(), ZAACFD_OK);
    // A query gives 20 + 2 bytes, as it counts the CRC that the read then leaves out. It does not
    // move the reader: the read after it delivers the same frame.
    EXPECT_EQ(std::tuple(reader.length, reader.start), std::tuple(22U, i * block_ticks));
    ASSERT_EQ(reader.read(), ZAACFD_OK);
    EXPECT_EQ(reader.block, payload(i));
  }
  EXPECT_EQ(reader.query(), ZAACFD_END);
}

TEST(Adts, AFrameCountsOnlyWhenWhatFollowsConfirmsIt) {
  const ByteVector last = frame(payload(9));
  const struct {
    const char* name;
    ByteVector tail;  // after two frames
    // The blocks expected in all: 2 if nothing in the tail counts, 3 if only `last` does, 4 if the
    // frame before it does too. For a tag or an oversized frame that holds frames, 3 also shows
    // that the inner ones were not taken.
    size_t count;
  } cases[] = {
      {"ID3v1", ByteBuilder().text("TAG").fill(125), 2},
      {"APE", ByteBuilder().text("APETAGEX").fill(24), 2},
      {"ID3v2", ByteBuilder().text("ID3").fill(20).append(last), 3},
      {"ID3v2 with frames in it", ByteBuilder().append(id3_tag_with_frames()).append(last), 3},
      {"junk", ByteBuilder().fill(1), 2},
      {"a cut frame", ByteBuilder().append(Bytes(last).first(15)), 2},
      {"MPEG-2", ByteBuilder().append(frame(payload(2), {.is_mpeg2 = true})).append(last), 4},
      {"MPEG-2 layer 1", ByteBuilder().append(frame(payload(2), {.is_mpeg2 = true, .layer = 1})).append(last),
       3},
      {"MPEG-2 profile 3",
       ByteBuilder().append(frame(payload(2), {.is_mpeg2 = true, .profile = 3})).append(last), 3},
      {"MPEG-4 layer 1", ByteBuilder().append(frame(payload(2), {.layer = 1, .profile = 3})).append(last), 4},
      {"a reserved rate", ByteBuilder().append(frame(payload(2), {.rate_index = 12})).append(last), 3},
      {"length 0", ByteBuilder().append(frame({}, {.length = 0})).append(last), 3},
      {"shorter than its CRC",
       ByteBuilder().append(Bytes(frame({}, {.has_crc = true, .length = 7})).first(7)).append(last), 3},
      {"the longest", ByteBuilder().append(frame(payload(2, 4601))).append(last), 4},
      {"too long, with frames in it", ByteBuilder().append(frame(frames(300))).append(last), 3},
  };
  for (const auto& [name, tail, count] : cases) {
    AacReader reader(frames(2).append(tail));
    EXPECT_EQ(reader.read_all().size(), count) << name;
    EXPECT_EQ(reader.info.duration, static_cast<int64_t>(count) * block_ticks) << name;
  }
}

// Junk without a sync word, as a splice or a damaged sector leaves.
ByteVector junk(size_t size = 100) { return ByteBuilder().fill(size, 0x22); }

// The frame before junk counts when it starts where another ended, is whole and is of the stream; after junk,
// only frames of the stream count.
TEST(Adts, AFrameBeforeJunkIsKeptWhenItIsSound) {
  const ByteVector first = frame(payload(0));
  const ByteVector second = frame(payload(1));
  const ByteVector last = frame(payload(7));
  const ByteVector other_rate = frame(payload(5), {.rate_index = 3});
  // Seven bytes that promise a 27-byte frame of the stream, with junk where its payload and the
  // next header should be. The header alone must not make it a frame.
  const ByteVector false_header = ByteBuilder().append(Bytes(frame(payload(5))).first(7));
  const struct {
    const char* name;
    ByteVector file;
    // The payload numbers of the frames expected, in order. Number 5 marks those that must be
    // dropped, so it appears in no list.
    std::vector<int> numbers;
  } cases[] = {
      {"between two frames",
       ByteBuilder().append(first).append(second).append(junk()).append(last),
       {0, 1, 7}},
      {"at the end", ByteBuilder().append(first).append(second).append(junk()), {0, 1}},
      {"after the first frame",
       ByteBuilder().append(first).append(junk()).append(second).append(last),
       {0, 1, 7}},
      {"after a frame behind a tag",
       ByteBuilder().append(first).append(id3_tag_with_frames()).append(second).append(junk()).append(last),
       {0, 1, 7}},
      {"with a header of the stream in it",
       ByteBuilder()
           .append(first)
           .append(second)
           .append(junk(10))
           .append(false_header)
           .append(junk())
           .append(last),
       {0, 1, 7}},
      {"after a frame of another rate",
       ByteBuilder().append(first).append(other_rate).append(junk()).append(last),
       {0, 7}},
      {"before frames of another rate",
       ByteBuilder()
           .append(first)
           .append(second)
           .append(junk())
           .append(other_rate)
           .append(other_rate)
           .append(last),
       {0, 1, 7}},
      {"a frame cut short by the next",
       ByteBuilder().append(first).append(second).append(Bytes(frame(payload(5))).first(15)).append(last),
       {0, 1, 7}},
  };
  for (const auto& [name, file, numbers] : cases) {
    AacReader reader(file);
    std::vector<int> read;
    // Reads until next_number gives -1; the duration check below then shows that the scan on
    // opening kept the same frames.
    for (int number; (number = next_number(reader)) >= 0;) read.push_back(number);
    EXPECT_EQ(read, numbers) << name;
    EXPECT_EQ(reader.info.duration, std::ssize(numbers) * block_ticks) << name;
  }
  // One frame with only junk after it is not enough to open a stream. In the case above where junk
  // follows the first frame, two more frames come after it.
  EXPECT_EQ(AacReader(ByteBuilder().append(first).append(junk())).error, ZAACFD_INVALID);
}

// The frame before the junk decodes as in the clean file, and ffmpeg gives as many samples.
TEST(Adts, JunkInsideARealFileLosesNoFrame) {
  const std::string path = encoded_aac("-b:a 48k");
  const ByteVector clean = read_file(path);
  const Blocks blocks = read_adts(path).blocks;
  // Adds up whole frames, header and block, so that the junk goes in exactly between two of them
  // and damages neither.
  size_t middle = 0;
  // ffmpeg writes no CRC.
  for (size_t i = 0; i < blocks.size() / 2; ++i) middle += aacfile::adts_header_size + blocks[i].size();
  ByteBuilder junked;
  junked.append(Bytes(clean).first(middle));
  // The remainder by 0xFF runs from 0 to 254, so no junk byte is 0xFF and no sync word can begin
  // in it.
  for (int i = 0; i < 1000; ++i) junked.u8(i * 37 % 0xFF);
  junked.append(Bytes(clean).subspan(middle));
  // ffmpeg needs a file on disk, while the reader takes the same bytes from memory.
  const std::string junked_path = saved("junked.aac", junked);

  const Blocks junked_blocks = AacReader(junked).read_all();
  ASSERT_EQ(junked_blocks.size(), blocks.size());
  const Samples samples = AacDecoder().decode_all(junked_blocks);
  EXPECT_EQ(samples, AacDecoder().decode_all(blocks));
  EXPECT_EQ(samples.size(), ffmpeg_pcm(junked_path).size());
}

// A picture in a leading tag cannot give the first frame.
TEST(Adts, TheFirstFrameIsSoughtAfterALeadingId3Tag) {
  AacReader reader(ByteBuilder().append(id3_tag_with_frames()).append(frames(3)));
  ASSERT_EQ(reader.error, ZAACFD_OK);
  // The frames inside the tag say 8,000 Hz (index 11), so 44,100 shows that the tag was stepped
  // over and not searched.
  EXPECT_EQ(reader.info.sample_rate, 44100);
  EXPECT_EQ(reader.info.duration, 3 * block_ticks);
  EXPECT_EQ(next_number(reader), 0);
}

// As in the segments of a live stream, which carry their time in a tag.
TEST(Adts, ATagBetweenFramesLosesNoneAndTheIndexCountsThoseAfterIt) {
  ByteBuilder file;
  for (int i = 0; i < 1000; ++i) {
    if (i == 400) file.append(id3_tag_with_frames());
    file.append(frame(payload(i, i < 300 ? 20 : 47)));
  }
  AacReader reader(file);
  EXPECT_EQ(reader.info.duration, 1000 * block_ticks);
  // 399 and 400 lie on either side of the tag. An index that lost or added a frame there would be
  // off for 400 and all later numbers.
  for (const int number : {399, 400, 401, 999}) {
    ASSERT_EQ(reader.seek(number * block_ticks + 1000), ZAACFD_OK);
    EXPECT_EQ(reader.reached, number * block_ticks);
    EXPECT_EQ(next_number(reader), number);
  }
  ASSERT_EQ(reader.seek(0), ZAACFD_OK);
  const Blocks blocks = reader.read_all();
  ASSERT_EQ(blocks.size(), 1000U);
  for (const int number : {399, 400}) EXPECT_EQ(blocks[number], payload(number, 47)) << number;
}

// Every frame that ffprobe lists comes out whole, however the tags lie.
TEST(Adts, RealFilesWithTagsAroundTheirFramesLoseNone) {
  REQUIRE_VECTORS();
  for (const char* name : {"wild/adts-behind-id3-picture.aac", "wild/adts-id3-between-frames.aac"}) {
    const std::string path = vector_path(name);
    // One packet size to a line, the form in which `ours` is built below, so the two can be
    // compared as text.
    const std::string lengths =
        output_of("ffprobe -v error -select_streams a -show_entries packet=size -of csv=p=0 '" + path + "'");
    AacReader reader(read_file(path));
    std::string ours;
    int64_t count = 0;
    for (; reader.query() == ZAACFD_OK; ++count) {
      ours += std::to_string(reader.length + 7) + "\n";  // a query counts all but the fixed header
      ASSERT_EQ(reader.read(), ZAACFD_OK);
    }
    EXPECT_EQ(ours, lengths) << name;
    EXPECT_EQ(reader.info.duration, reader.end) << name;
    // The length of a block is rounded down to whole ticks before it is multiplied by the count.
    // Multiplying first would give another total.
    EXPECT_EQ(reader.end, count * (1024 * 10'000'000LL / reader.info.sample_rate)) << name;
  }
}

// A stream has no gap longer than 8 of its longest frames: what follows one is the end of the file, however
// long it is.
TEST(Adts, AGapThatNoStreamHasEndsIt) {
  // 8,191 is the largest value the 13-bit length field can hold, so the limit is 65,528 bytes. The
  // cases lie on both sides of it: 32,764 bytes are bridged and all 6 frames count, while after
  // 65,628 bytes the last 3 do not.
  constexpr size_t longest_gap = 8 * 8191;
  const struct {
    size_t gap;
    size_t count;
  } cases[] = {{longest_gap / 2, 6}, {longest_gap + 100, 3}};
  for (const auto& [gap, count] : cases) {
    AacReader reader(frames(3).fill(gap).append(frames(3)));
    EXPECT_EQ(reader.info.duration, static_cast<int64_t>(count) * block_ticks) << gap;
    EXPECT_EQ(reader.read_all().size(), count) << gap;
  }

  // 1,000 frames of 27 bytes make 27,000 bytes of audio, with 16 MiB behind them. Opening may read
  // little past the audio, and the byte rate must come from the audio alone, or the estimated seek
  // below would land far off.
  const ByteVector audio = frames(1000, {.fullness = 5});
  AacReader reader(ByteBuilder().append(audio).fill(16 << 20));
  EXPECT_EQ(reader.info.duration, 1000 * block_ticks);
  EXPECT_LT(reader.file.bytes_read, std::ssize(audio) + 2 * longest_gap);
  EXPECT_EQ(reader.info.bytes_per_second, std::ssize(audio) * 10'000'000LL / reader.info.duration);
  // At a constant rate a time lies at its share of the audio, not of the file.
  ASSERT_EQ(reader.seek(500 * block_ticks + block_ticks / 2), ZAACFD_OK);
  // Half way into frame 500 is byte 500.5 * 27 = 13,513. The next header found from there is that
  // of frame 501.
  EXPECT_EQ(next_number(reader), 501);
  // After a seek beyond the end a read gives the end too, and neither may search through the 16
  // MiB: the limit below covers all reads since opening.
  EXPECT_EQ(reader.seek(1001 * block_ticks), ZAACFD_END);
  EXPECT_EQ(reader.read(), ZAACFD_END);
  EXPECT_LT(reader.file.bytes_read, std::ssize(audio) + 4 * longest_gap);
}

// No leading junk is longer than a frame or two, so a file of zeros is refused when that much has been read.
TEST(Adts, TheFirstFrameIsSoughtOnlyAsFarAsAStreamCouldStart) {
  AacReader reader(ByteBuilder().fill(16 << 20).append(frames(3)));
  EXPECT_EQ(reader.error, ZAACFD_INVALID);
  EXPECT_LT(reader.file.bytes_read, 1 << 20);
  // 30,000 leading bytes are still within the search, and they add nothing to the duration.
  EXPECT_EQ(AacReader(ByteBuilder().fill(30'000).append(frames(3))).info.duration, 3 * block_ticks);
}

// With its header the second frame has 4,608 + 7 = 4,615 bytes, over the 4,608 reported as the
// longest. A query reports it and stays, a read reports it and passes it, so only the read after
// that gives the end.
TEST(Adts, AnOverlongLastFrameIsReportedAndPassed) {
  AacReader reader(frames(1).append(frame(payload(1, 4608))));
  EXPECT_EQ(reader.read(), ZAACFD_OK);
  EXPECT_EQ(reader.query(), ZAACFD_INVALID);
  EXPECT_EQ(reader.read(), ZAACFD_INVALID);
  EXPECT_EQ(reader.read(), ZAACFD_END);
}

// The 20-byte payload does not fit in 19 bytes. The call still reports its length and times, and
// the next read delivers frame 1.
TEST(Adts, AFrameLongerThanTheBufferIsPassedOverUnwritten) {
  AacReader reader(frames(3));
  EXPECT_EQ(reader.read_into(19), ZAACFD_INVALID);
  EXPECT_EQ(std::tuple(reader.length, reader.start, reader.end), std::tuple(20U, 0, block_ticks));
  EXPECT_EQ(reader.read_into(20), ZAACFD_OK);
  EXPECT_EQ(std::tuple(load_be<uint32_t>(reader.block.data()), reader.start), std::tuple(1U, block_ticks));
}

TEST(Adts, TheHintChoosesHowTheDurationIsFound) {
  const ByteVector variable = frames(11'000, {}, 10'000);
  EXPECT_EQ(AacReader(variable).info.duration, 11'000 * block_ticks);
  // The start holds only frames of 27 bytes, so the 10,000 * 27 + 1,000 * 54 = 324,000 bytes are
  // taken for 12,000 frames instead of 11,000.
  EXPECT_EQ(AacReader(variable, ZAACFD_SCAN_START).info.duration, 12'000 * block_ticks);
  // The same sizes marked as a constant rate give the true count even with this hint.
  EXPECT_EQ(AacReader(frames(11'000, {.fullness = 5}, 10'000), ZAACFD_SCAN_START).info.duration,
            11'000 * block_ticks);
  // Any other hint, here 1234, is taken as the duration itself, so opening needs no scan and reads
  // at most 8,192 bytes.
  const AacReader told(variable, 1234);
  EXPECT_EQ(told.info.duration, 1234);
  EXPECT_LE(told.file.bytes_read, 8192);
}

TEST(Adts, AnIndexedSeekFindsTheFrameThatContainsTheTime) {
  // The leading 33 bytes and the change of frame size at 300 make a byte position worked out from
  // the rate wrong, so only an index of real frames gives these answers.
  AacReader reader(ByteBuilder().fill(33).append(frames(1000, {}, 300)));
  for (const int number : {700, 0, 215, 216, 999, 3}) {
    // The target lies 1,000 ticks into the frame, and the seek goes back to that frame's start,
    // whatever the order of the numbers.
    ASSERT_EQ(reader.seek(number * block_ticks + 1000), ZAACFD_OK);
    EXPECT_EQ(reader.reached, number * block_ticks);
    EXPECT_EQ(next_number(reader), number);
    EXPECT_EQ(reader.start, reader.reached);
  }
  EXPECT_EQ(reader.seek(2 * reader.info.duration), ZAACFD_END);
}

TEST(Adts, AConstantRateIsEstimatedUntilItHasBeenRead) {
  AacReader reader(frames(1000, {.fullness = 5}));
  EXPECT_EQ(reader.info.is_vbr, 0);
  constexpr int64_t target = 600 * block_ticks + block_ticks / 2;
  for (int round = 0; round < 2; ++round) {  // reading from an estimate adds nothing to the index
    ASSERT_EQ(reader.seek(target), ZAACFD_OK);
    // An estimated seek reports the target itself as reached, not the start of a frame. Half way
    // into frame 600, the next whole frame is 601.
    EXPECT_EQ(reader.reached, target);
    EXPECT_EQ(next_number(reader), 601);
    reader.read_all();
  }
  // Only a read from the very start to the end gives the index every frame. The same target is
  // then found exactly: frame 600, reached at its start.
  ASSERT_EQ(reader.seek(0), ZAACFD_OK);
  reader.read_all();
  ASSERT_EQ(reader.seek(target), ZAACFD_OK);
  EXPECT_EQ(reader.reached, 600 * block_ticks);
  EXPECT_EQ(next_number(reader), 600);
}

TEST(Adts, ReportsEachFailureAndLeaksNothing) {
  EXPECT_EQ(AacReader({}).error, ZAACFD_INVALID);
  // Sync bits are found at every position here, but bytes of 0xFF alone make no frame.
  EXPECT_EQ(AacReader(ByteVector(10'000, 0xFF)).error, ZAACFD_INVALID);
  EXPECT_EQ(AacReader(frames(1)).error, ZAACFD_INVALID);
  int32_t error = 0;
  EXPECT_EQ(zaacfd_create(DiskFile("/nonexistent").table(), nullptr, nullptr, &error), nullptr);
  EXPECT_EQ(error, ZAACFD_CANNOT_OPEN);
  EXPECT_EQ(zaacfd_create(nullptr, nullptr, nullptr, &error), nullptr);
  EXPECT_EQ(error, ZAACFD_CANNOT_OPEN);

  const ByteVector file = frames(3);
  int failures = 0;
  // Counts the runs in which a failed allocation came back as ZAACFD_NO_MEMORY. Equality with the
  // number of allocations means that no failure was hidden or reported as something else.
  const int allocations =
      fail_each_allocation([&] { failures += AacReader(file).error == ZAACFD_NO_MEMORY; });
  EXPECT_EQ(failures, allocations);
  EXPECT_EQ(zaacfd_get_frm(nullptr, nullptr, 0, nullptr, nullptr, nullptr), ZAACFD_BAD_ARGUMENT);
  // The temporary reader lives until the call has returned, so the handle is valid and the null
  // target is the argument refused.
  EXPECT_EQ(zaacfd_seek(AacReader(file).handle.get(), nullptr, nullptr), ZAACFD_BAD_ARGUMENT);
}

}  // namespace
}  // namespace vemo::test
