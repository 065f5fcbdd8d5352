/*
 * Builds small FLAC files in memory, opens them through Reader and checks the stream description,
 * the frames, seeking and the tags. Most files come from file_with(), which puts the metadata
 * under test between a stream header and three frames. Expected times follow from the frame number
 * and frame_duration. Several tests limit what the reader may do as well as what it returns: how
 * much it reads, whether it closes the file, and how it behaves when a read or an allocation
 * fails.
 */
#include <string>
#include <string_view>

#include "flac/builder.h"
#include "flac/driving.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

constexpr int64_t frame_duration = 40'000;  // 192 samples at 48 kHz
// The order gives each name its block type number in the format, from 0 for stream_info to 6 for
// picture.
enum BlockType { stream_info, padding, application, seek_table, comments, cue_sheet, picture };

// The number is written as a single byte, so it must stay below 128.
ByteBuilder frame(uint8_t number, const BitBuilder& subframes = constant(1)) {
  return FrameHeader{.fields = {number}}.frame(subframes);
}

ByteBuilder three_frames() { return frame(0).append(frame(1)).append(frame(2)); }

ByteBuilder file_with(const ByteBuilder& blocks) {
  // The stream header states no total, so the duration has to be found from the last frame. The
  // padding block carries the last-block flag, so the blocks passed in need none.
  return StreamInfo()
      .with_marker(0)
      .append(blocks)
      .append(block(last_block | padding, {{0}}))
      .append(three_frames());
}

ByteBuilder comment_block(const std::vector<std::string>& texts) {
  // Lengths in this block are little-endian, unlike those in the rest of the format.
  ByteBuilder body = ByteBuilder().u32le(1).text("v").u32le(texts.size());
  for (const std::string& text : texts) body.u32le(text.size()).text(text);
  return block(comments, body);
}

// A mime_size other than 1, or an excess above 0, states more bytes than are there, while the
// length of the block itself stays true.
ByteBuilder picture_block(std::string_view data, uint32_t mime_size = 1, uint32_t excess = 0) {
  return block(picture, ByteBuilder()
                            .u32be(3)
                            .u32be(mime_size)
                            .text("m")
                            .u32be(1)
                            .text("d")
                            .fill(16)
                            .u32be(data.size() + excess)
                            .text(data));
}

std::string_view text(const zcmn_tag_text& tag) { return text_of({tag.text, tag.length}); }

TEST(Reader, DescribesTheStream) {
  // The total is more than 32 bits can hold, so both the count and the duration need 64.
  const StreamInfo stated{.max_frame_size = 500, .channels = 6, .bits = 24, .total_samples = 48000ULL << 17};
  const ByteBuilder file = stated.with_marker().append(three_frames());
  const Reader reader(file);
  zflacfd_info info{};
  ASSERT_EQ(zflacfd_get_info(reader.handle.get(), &info), ZFLACFD_OK);
  EXPECT_EQ(
      std::tuple(info.format, info.sample_rate, info.channels, info.bits, info.max_frame_size, info.seekable),
      std::tuple(0xF1ACU, 48000, 6U, 24U, 500, 1U));
  EXPECT_EQ(info.duration, 10'000'000LL << 17);
  // The header comes back with its last-block flag cleared, although the file has it set.
  EXPECT_EQ(reader.stream_header(), stated.with_marker(0));

  const Reader hinted(file, 5'000'000);
  EXPECT_EQ(hinted.info.duration, 5'000'000);
  // The rate counts the frames alone, without the metadata: 33 bytes in the hinted half second
  // make 66.
  EXPECT_EQ(hinted.info.bytes_per_second, 2 * std::ssize(three_frames()));
  EXPECT_EQ(Reader(file_with({})).info.duration, 3 * frame_duration);
}

TEST(Reader, RefusesWhatItCannotRead) {
  const auto with = [](const StreamInfo& stated) { return stated.with_marker().append(three_frames()); };
  // The ID3 tag claims 100 bytes, more than the whole file has after it. The short stream header
  // has 33 bytes where 34 are required, and the one with a total of 192 samples has no frame
  // behind it.
  const std::pair<ByteBuilder, int> cases[] = {
      {{}, ZFLACFD_NOT_FLAC},
      {ByteBuilder().text("ID3").u16le(3).u8(0).u32be(100).append(with({})), ZFLACFD_NOT_FLAC},
      {with({.min_block_size = 16}), ZFLACFD_VARIABLE_BLOCK_SIZE},
      {with({.rate = 0}), ZFLACFD_MALFORMED},
      {with({.block_size = 0}), ZFLACFD_MALFORMED},
      {ByteBuilder()
           .text("fLaC")
           .append(block(stream_info, Bytes(StreamInfo().body()).first(33)))
           .append(frame(0)),
       ZFLACFD_MALFORMED},
      {StreamInfo{.total_samples = 192}.with_marker(), ZFLACFD_MALFORMED},
      {StreamInfo{.bits = 32}.with_marker().append(FrameHeader{.bits_code = 7}.frame(constant(0, 32))),
       ZFLACFD_MALFORMED},
  };
  for (const auto& [bytes, code] : cases) {
    const Reader reader(bytes);
    EXPECT_EQ(reader.result, code) << "a file of " << bytes.size() << " bytes";
    // The Reader is still alive here, so a failed create must have closed the file itself.
    EXPECT_EQ(reader.file.open_handles, 0);
  }
  int32_t error = 0;
  zflacfd_create(DiskFile("/nonexistent").table(), nullptr, nullptr, &error);
  EXPECT_EQ(error, ZFLACFD_CANNOT_OPEN);
  EXPECT_EQ(zflacfd_create(nullptr, nullptr, nullptr, &error), nullptr);
  EXPECT_EQ(error, ZFLACFD_BAD_HANDLE);  // a missing argument, not a file that would not open
  EXPECT_EQ(zflacfd_get_frm(nullptr, nullptr, 0, nullptr, nullptr, nullptr), ZFLACFD_BAD_HANDLE);
}

TEST(Reader, DescribesAFrameWithoutConsumingItAndSkipsOneThatIsTooLong) {
  Reader reader(file_with({}));
  // Without a buffer the call only describes the frame, so the second round must give the same
  // answer as the first.
  for (int call = 0; call < 2; ++call) {
    uint32_t length = 0;
    int64_t end = 0;
    EXPECT_EQ(zflacfd_get_frm(reader.handle.get(), nullptr, 0, &length, nullptr, &end), ZFLACFD_OK);
    EXPECT_EQ(std::pair(size_t{length}, end), std::pair(frame(0).size(), frame_duration));
  }
  // The frame has 11 bytes and the room is 10. Unlike the calls without a buffer, this one moves
  // on, so frame 0 is lost.
  EXPECT_EQ(zflacfd_get_frm(reader.handle.get(), reader.buffer.data(), 10, nullptr, nullptr, nullptr),
            ZFLACFD_FRAME_TOO_LONG);
  EXPECT_EQ(reader.next(), (Frame{frame_duration, 2 * frame_duration, frame(1)}));
}

TEST(Reader, IsNotMisledBySyncsInsideAFrame) {
  ByteBuilder bad_crc = frame(9);
  bad_crc[5] ^= 1;
  // Each decoy starts with a sync but fails on one point: the checksum, a reserved subframe type,
  // a set top bit, or a rate, channel count or width unlike the stream's. All of them must come
  // out as part of frame 0, which ends only where frame 1 starts.
  const ByteBuilder decoys = bad_crc.append(frame(9, subframe(2)))
                                 .append(frame(9, subframe(64)))
                                 .append(FrameHeader{.rate_code = 9}.frame(constant(0)))
                                 .append(FrameHeader{.assignment = 1}.frame(constant(0)))
                                 .append(FrameHeader{.bits_code = 1}.frame(constant(0)));
  const ByteBuilder first = frame(0).append(decoys);
  Reader reader(StreamInfo().with_marker().append(first).append(frame(1)));
  EXPECT_EQ(reader.next().value().bytes, first);
}

TEST(Reader, GivesUpOnAHeaderThatManyOfAnotherKindFollow) {
  // The first frame says 44.1 kHz and the nine after it 48 kHz, as the stream header does. Ten are
  // written and nine come out.
  ByteBuilder file = StreamInfo().with_marker().append(FrameHeader{.rate_code = 9}.frame(constant(0)));
  for (uint8_t number = 0; number < 9; ++number) file.append(frame(number));
  EXPECT_EQ(Reader(file).rest().size(), 9U);
}

TEST(Reader, FindsTagsAndFramesAcrossBlockBoundaries) {
  // With these gaps the comment block starts at offsets 4036 to 4155 and the frames 30 bytes
  // later, so both cross offset 4096 one byte at a time. The last check puts the gap behind the
  // frames, where the search for the final one has to pass it.
  for (size_t gap = 3990; gap < 4110; ++gap) {
    Reader reader(file_with(block(padding, ByteVector(gap)).append(comment_block({"ARTIST=a"}))));
    EXPECT_EQ(text(reader.info.tags->artist), "a") << gap;
    EXPECT_EQ(reader.rest().size(), 3U) << gap;
    EXPECT_EQ(Reader(StreamInfo().with_marker().fill(gap).append(three_frames())).rest().size(), 3U) << gap;
    EXPECT_EQ(Reader(file_with({}).fill(gap)).info.duration, 3 * frame_duration) << gap;
  }
}

// A stretch without frames longer than a few of the longest frames ends the data: the zeros of a download
// that was never finished are read only as far as that takes.
TEST(Reader, TakesALongStretchWithoutFramesForTheEnd) {
  constexpr size_t tail = 8 << 20;
  // The first total means unknown; the second is the largest that 36 bits can state, far more than
  // the three frames hold.
  for (const uint64_t total : {uint64_t{0}, (uint64_t{1} << 36) - 1}) {
    SCOPED_TRACE(total);
    Reader reader(StreamInfo{.max_frame_size = 20, .total_samples = total}
                      .with_marker()
                      .append(three_frames())
                      .fill(tail));
    ASSERT_EQ(reader.result, ZFLACFD_OK);
    // A stated total is taken for the duration as it is, so only the unknown one shows where the
    // frames end.
    if (total == 0) {
      EXPECT_EQ(reader.info.duration, 3 * frame_duration);
    }
    // The target lies far past the data, and the seek settles on the start of the third and last
    // frame, at 80000.
    EXPECT_EQ(reader.seek(1000 * frame_duration), 2 * frame_duration);
    EXPECT_EQ(reader.rest().size(), 1U);
    EXPECT_EQ(reader.seek(0), 0);
    EXPECT_EQ(reader.rest().size(), 3U);
    // The limit of 1 MiB covers everything since the file was opened, both seeks and both readings
    // included.
    EXPECT_LT(reader.file.bytes_read, int64_t{tail} / 8);
  }
  // However the search for that end probes a stream longer than the stretch, it finds its last frame.
  constexpr int frame_count = 40;
  ByteBuilder spread;
  // A frame and its zeros take 4011 bytes, less than the stated maximum of 4100, so no gap here is
  // long enough to count as the end.
  for (int number = 0; number < frame_count; ++number) spread.append(frame(number)).fill(4000);
  // The steps are about half the distance between frames, so the end of the file, and with it the
  // places probed, shifts against them from one round to the next.
  for (size_t spread_tail = 100'000; spread_tail < 100'000 + 3 * frame_count * 4000; spread_tail += 1999) {
    Reader reader(StreamInfo{.max_frame_size = 4100}.with_marker().append(spread).fill(spread_tail));
    ASSERT_EQ(reader.result, ZFLACFD_OK) << spread_tail;
    EXPECT_EQ(reader.info.duration, frame_count * frame_duration) << spread_tail;
  }
  // Frames come after a shorter stretch.
  Reader gapped(
      StreamInfo{.max_frame_size = 20}.with_marker().append(frame(0)).fill(20'000).append(frame(1)));
  EXPECT_EQ(gapped.info.duration, 2 * frame_duration);
}

TEST(Reader, ReportsAReadErrorDuringASeek) {
  Reader reader(StreamInfo{.max_frame_size = 20, .total_samples = 576}
                    .with_marker()
                    .append(three_frames())
                    .fill(1 << 16));
  // The failure is set only now, after the reader has been created, so that it strikes during the
  // seek.
  reader.file.reads_until_failure = 0;
  int64_t time = 1;
  EXPECT_EQ(zflacfd_seek(reader.handle.get(), &time, &time), ZFLACFD_MALFORMED);
}

TEST(Metadata, FillsTheTagBlock) {
  ByteBuilder blocks = picture_block("\xFF\xD8jpeg");
  // Together with the JPEG these make 17 pictures, one more than the block takes. The surplus is
  // dropped and the first stays in front.
  for (int i = 0; i < 16; ++i) blocks.append(picture_block("BM"));
  const Reader reader(
      file_with(blocks.append(comment_block({"title=Abc", "TITLE=Xyz", "ALBUM ARTIST=band",
                                             "TRACKNUMBER=3/12", "DATE=1999-05-01", "DISCNUMBER=2"}))));
  const zcmn_tag_block& tags = *reader.info.tags;
  // Names match in either case, and the first of two titles wins.
  EXPECT_EQ(std::tuple(text(tags.title), text(tags.album_artist), text(tags.date)),
            std::tuple("Abc", "band", "1999-05-01"));
  // One text can fill two fields: 3/12 gives the track and the total, and the year is taken from
  // the front of the date.
  EXPECT_EQ(std::tuple(tags.track, tags.total_tracks, tags.year, tags.disc), std::tuple(3, 12, 1999, 2));
  EXPECT_EQ(tags.picture_count, 16);
  EXPECT_EQ(tags.pictures[0].kind, ZCMN_PICTURE_JPEG);
  EXPECT_EQ(text_of({tags.pictures[0].data, tags.pictures[0].size}), "\xFF\xD8jpeg");
}

TEST(Metadata, OddBlocksArePassedOverAndBadOnesEndTheWalk) {
  // The flag tells whether the walk gets past the odd block to the title behind it. An empty
  // padding block ends it, as do type 127 and any count or length that runs past its block.
  const std::pair<ByteBuilder, bool> cases[] = {
      {block(8, StreamInfo{.min_block_size = 1}.body()), true},
      {block(stream_info, StreamInfo{.rate = 8000}.body()), true},
      {block(seek_table, ByteVector(19)).append(block(application, {{1}})).append(block(cue_sheet, {{1}})),
       true},
      {block(padding, {}), false},
      {block(127, {{1}}), false},
      {block(comments, ByteBuilder().u32le(0).u32le(0x6FFFFFFF)), false},
      {block(comments, ByteBuilder().u32le(0xFFFFFFFF)), false},
      {picture_block("BM", 0xFFFFFFFF), false},
      {picture_block("BM", 1, 1), false},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(&entry - cases);
    const auto& [odd, walk_goes_on] = entry;
    Reader reader(file_with(ByteBuilder(odd).append(comment_block({"TITLE=t"}))));
    // A second stream header, of 8000 Hz in one case, does not replace the first.
    EXPECT_EQ(reader.info.sample_rate, 48000);
    EXPECT_EQ(reader.info.tags != nullptr, walk_goes_on);
    // The frames are found even where the walk over the metadata broke off early.
    EXPECT_EQ(reader.rest().size(), 3U);
  }
  EXPECT_EQ(Reader(StreamInfo().with_marker(0).append(three_frames())).rest().size(), 3U);  // no last block
}

TEST(Allocations, MayEachFail) {
  const ByteBuilder file = file_with(comment_block({"TITLE=t"}).append(picture_block("BM")));
  const int allocations = fail_each_allocation([&] {
    const Reader reader(file);
    // A failed allocation must show as ZFLACFD_NO_MEMORY or do no harm to the result; any other
    // code would blame the file.
    EXPECT_TRUE(reader.result == ZFLACFD_OK || reader.result == ZFLACFD_NO_MEMORY);
    Decoder decoder;
    if (!decoder.handle) return;
    const int result =
        decoder.decode(StreamInfo{.block_size = 16, .channels = 2}.with_marker().append(frame(0)));
    EXPECT_TRUE(result == ZFLACD_OK || result == ZFLACD_NO_MEMORY);
    if (result != ZFLACD_OK) {
      // Running out of memory must leave the decoder usable, so the same frame decodes on a second
      // try.
      EXPECT_EQ(decoder.decode(frame(0)), ZFLACD_OK);
    }
  });
  // This guards against a run in which hardly any allocation was made to fail.
  EXPECT_GE(allocations, 10);
}

}  // namespace
}  // namespace vemo::test
