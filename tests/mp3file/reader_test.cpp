// Frame sync, the headers that describe a stream, and seeking, on crafted streams.

#include <gtest/gtest.h>

#include <algorithm>

#include "reading.h"
#include "support/byte_builder.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

// MPEG-1 layer III, stereo, 48 kHz, 32 kbit/s.
constexpr uint32_t header = 0xFFFB1400;
constexpr int frame_size = 96;
constexpr int64_t frame_ticks = 240'000;
constexpr int64_t second = 10'000'000;

// Each frame carries its number.
ByteBuilder frames(int count, uint32_t word = header, int size = frame_size) {
  ByteBuilder bytes;
  for (int number = 0; number < count; ++number) bytes.u32be(word).u16be(number).fill(size - 6);
  return bytes;
}

int next_number(Mp3File& mp3) { return load_be<uint16_t>(&mp3.next().value().bytes[4]); }

// 1,000 frames of `word` behind one of twice their bit rate that has `body` at `offset`.
ByteBuilder described_by(const ByteBuilder& body, size_t offset = 36, uint32_t word = header) {
  constexpr size_t size = 192;
  ByteBuilder bytes = ByteBuilder().u32be(word + 0x4000).fill(offset - 4).append(body);
  return bytes.fill(size - bytes.size()).append(frames(1000, word));
}

TEST(Mp3Reader, DescribesTheStreamAndDeliversItsFrames) {
  Mp3File mp3(ByteBuilder().fill(50, 0xFF).append(frames(3)).text("TAG").fill(125));
  EXPECT_EQ(mp3.info.format_tag, 0x55);
  EXPECT_EQ(mp3.info.sample_rate, 48000);
  EXPECT_EQ(mp3.info.channels, 2);
  EXPECT_EQ(mp3.info.samples_per_frame, 1152);
  EXPECT_EQ(mp3.info.bytes_per_second, 4000);
  EXPECT_EQ(mp3.info.layer, 3);
  EXPECT_EQ(mp3.info.duration, (3 * frame_size + 128) * second / 4000);
  EXPECT_NE(mp3.info.tags, nullptr);

  EXPECT_EQ(mp3.next().value().bytes, frames(1));
  for (const bool consume : {false, false, true}) {
    const Mp3Frame frame = mp3.next(consume).value();
    EXPECT_EQ(std::ssize(frame.bytes), frame_size);
    EXPECT_EQ(frame.start, frame_ticks);
    EXPECT_EQ(frame.end, 2 * frame_ticks);
  }
  EXPECT_EQ(next_number(mp3), 2);
  EXPECT_FALSE(mp3.next());
}

TEST(Mp3Reader, AFrameMustBeFollowedByItsLikeOrATagOrTheEnd) {
  const struct {
    const char* what;
    ByteBuilder bytes;
    int frame_count;
  } cases[] = {
      {"the end", frames(1), 1},
      {"junk", frames(2).u8(0), 1},
      {"an APE tag", frames(2).text("APETAGEX"), 2},
      {"another bit rate and mode", frames(1).append(frames(1, 0xFFFB54C0, 192)), 2},
      {"another sample rate", frames(2).append(frames(1, 0xFFFB1800, 144)), 2},
      {"padding in layer I", frames(2, 0xFFFF1200, 36), 2},
      {"padding in MPEG-2", frames(2, 0xFFF31200, 27), 2},
      {"the most junk", ByteBuilder().fill(131'073).append(frames(1)), 1},
      {"too much junk", ByteBuilder().fill(131'074).append(frames(1)), 0},
      {"free format", frames(3, 0xFFFB0400), 0},
      {"MPEG-2.5 layer II", frames(3, 0xFFE51400), 0},
  };
  for (const auto& test : cases) {
    Mp3File mp3(test.bytes);
    EXPECT_EQ(mp3.error, test.frame_count ? ZMP123FD_OK : ZMP123FD_NO_FRAME) << test.what;
    EXPECT_EQ(mp3.count_frames(), test.frame_count) << test.what;
  }
}

TEST(Mp3Reader, ReportsWhatKeepsItFromOpening) {
  EXPECT_EQ(Mp3File({}).error, ZMP123FD_END);
  EXPECT_EQ(zmp123fd_seek(nullptr, nullptr, nullptr), ZMP123FD_BAD_HANDLE);
  EXPECT_EQ(zmp123fd_get_frm(nullptr, nullptr, 0, nullptr, nullptr, nullptr), ZMP123FD_BAD_HANDLE);

  zcmn_mfal locked = {};
  locked.open = [](const zcmn_mfal*, int32_t) -> void* { return nullptr; };
  zmp123fd_info info;
  int32_t error = 0;
  EXPECT_EQ(zmp123fd_create(&locked, nullptr, &info, &error), nullptr);
  EXPECT_EQ(error, ZMP123FD_CANNOT_OPEN);
  EXPECT_EQ(zmp123fd_create(nullptr, nullptr, &info, &error), nullptr);
  EXPECT_EQ(error, ZMP123FD_CANNOT_OPEN);

  const MemoryFile file(frames(2));
  const Scoped<zmp123fd_ctx, zmp123fd_delete> reader(zmp123fd_create(file.table(), nullptr, nullptr, &error));
  EXPECT_EQ(error, ZMP123FD_OK);
  EXPECT_EQ(zmp123fd_seek(reader.get(), nullptr, nullptr), ZMP123FD_BAD_HANDLE);

  fail_each_allocation([] {
    Mp3File mp3(frames(2).text("TAGtitle").fill(120));
    EXPECT_EQ(mp3.error, mp3.count_frames() == 2 ? ZMP123FD_OK : ZMP123FD_NO_MEMORY);
  });
}

TEST(Mp3Reader, AFrameLongerThanTheBufferIsPassedOverUnwritten) {
  const MemoryFile file(frames(3));
  const Scoped<zmp123fd_ctx, zmp123fd_delete> reader(
      zmp123fd_create(file.table(), nullptr, nullptr, nullptr));
  constexpr uint8_t guard = 0xA5;
  std::vector<uint8_t> buffer(2 * frame_size, guard);
  uint32_t length = 0;
  int64_t start = -1;
  EXPECT_EQ(zmp123fd_get_frm(reader.get(), buffer.data(), frame_size - 1, &length, &start, nullptr),
            ZMP123FD_FRAME_TOO_LONG);
  EXPECT_EQ(std::tuple(length, start), std::tuple(frame_size, 0));
  EXPECT_TRUE(std::ranges::all_of(buffer, [](uint8_t byte) { return byte == guard; }));
  EXPECT_EQ(zmp123fd_get_frm(reader.get(), buffer.data(), frame_size, &length, &start, nullptr), ZMP123FD_OK);
  EXPECT_EQ(std::tuple(load_be<uint16_t>(&buffer[4]), start), std::tuple(1, frame_ticks));
  EXPECT_EQ(buffer[frame_size], guard);
}

// A download that was preallocated and never finished: without a header frame, the duration and the seeks
// come from the bytes before the zeros.
TEST(Mp3Reader, AudioEndsWhereATailOfZerosBegins) {
  for (const size_t tail : {size_t{0}, size_t{5000}, size_t{64} << 20}) {
    Mp3File mp3(frames(1000).fill(tail));
    EXPECT_NEAR(mp3.info.duration, 1000 * frame_ticks, frame_ticks) << tail;
    EXPECT_LT(mp3.file.bytes_read, 1 << 20) << tail;
    EXPECT_EQ(mp3.seek(500 * frame_ticks), 500 * frame_ticks) << tail;
    EXPECT_NEAR(next_number(mp3), 500, 1) << tail;
    EXPECT_EQ(Mp3File(frames(1000).fill(tail)).count_frames(), 1000) << "the last frame ends in zeros";
  }
}

TEST(Mp3Reader, XingAndInfoHeadersGiveTheDurationAndTheIndex) {
  for (const std::string_view tag : {"Xing", "Info"}) {
    ByteBuilder body = ByteBuilder().text(tag).u32be(7).u32be(1001).u32be(192 + 1000 * frame_size);
    for (int percent = 0; percent < 100; ++percent) body.u8(percent < 50 ? percent : 192);
    Mp3File mp3(described_by(body));
    EXPECT_EQ(mp3.info.is_vbr, tag == "Xing");
    EXPECT_EQ(mp3.info.duration, 1000 * frame_ticks);
    EXPECT_EQ(mp3.next().value().bytes, frames(1));
    // A constant bit rate puts every time at its share of the bytes, more finely than a table can.
    const int expected = tag == "Xing" ? 500 : 509;
    EXPECT_EQ(mp3.seek(509 * frame_ticks), expected * frame_ticks);
    EXPECT_EQ(next_number(mp3), tag == "Xing" ? 750 : 509);
  }
}

// The Xing header follows the side information, whose size depends on the version and the channels; the VBRI
// header stands at one offset in every stream.
TEST(Mp3Reader, FindsTheHeaderFrameWhereTheLayoutPutsIt) {
  const struct {
    const char* what;
    uint32_t word;  // 96-byte frames of 240,000 ticks
    size_t xing_offset;
  } layouts[] = {
      {"MPEG-1 stereo", header, 36},
      {"MPEG-1 single channel", 0xFFFB14C0, 21},
      {"MPEG-2 stereo", 0xFFF34400, 21},
      {"MPEG-2 single channel", 0xFFF344C0, 13},
  };
  const ByteBuilder xing = ByteBuilder().text("Xing").u32be(1).u32be(1001);
  const ByteBuilder vbri =
      ByteBuilder().text("VBRI").fill(6).u32be(192 + 1000 * frame_size).u32be(1001).fill(8);
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.what);
    for (const auto& [body, offset] : {std::pair{xing, layout.xing_offset}, {vbri, size_t{36}}}) {
      const Mp3File mp3(described_by(body, offset, layout.word));
      EXPECT_EQ(mp3.info.is_vbr, 1);
      EXPECT_EQ(mp3.info.duration, 1000 * frame_ticks);
    }
    Mp3File misplaced(described_by(xing, layout.xing_offset == 21 ? 36 : 21, layout.word));
    EXPECT_EQ(misplaced.info.is_vbr, 0);
    EXPECT_EQ(misplaced.count_frames(), 1001) << "the frame is audio";
  }
}

TEST(Mp3Reader, AVbriHeaderGivesTheDurationAndTheIndex) {
  const auto vbri = [](uint32_t frame_count, uint16_t entries) {
    ByteBuilder body = ByteBuilder().text("VBRI").fill(6).u32be(192 + 1000 * frame_size).u32be(frame_count);
    return described_by(body.u16be(entries).u16be(frame_size).u16be(2).u16be(500).u16be(2 + 300).u16be(700));
  };
  Mp3File mp3(vbri(1001, 2));
  EXPECT_EQ(mp3.info.is_vbr, 1);
  EXPECT_EQ(mp3.info.duration, 1000 * frame_ticks);
  EXPECT_EQ(mp3.seek(999 * frame_ticks), 500 * frame_ticks);
  EXPECT_EQ(next_number(mp3), 300);

  // Without a frame count, the estimate from the bit rate stays.
  EXPECT_EQ(Mp3File(vbri(0, 0xFFFF)).info.duration, (192 + 1000 * frame_size) * second / 8000);
}

TEST(Mp3Reader, AByteCountOfZeroLeavesTheSizeOfTheFile) {
  for (const ByteBuilder& body : {ByteBuilder().text("Xing").u32be(3).u32be(1001).u32be(0),
                                  ByteBuilder().text("VBRI").fill(6).u32be(0).u32be(1001)}) {
    Mp3File mp3(described_by(body));
    EXPECT_EQ(mp3.seek(500 * frame_ticks), 500 * frame_ticks);
    EXPECT_EQ(next_number(mp3), 500);
  }
}

TEST(Mp3Reader, SeeksByEstimateUntilReadingHasGrownTheIndex) {
  Mp3File mp3(frames(1000));
  EXPECT_EQ(mp3.seek(12 * second + 1), 12 * second + 1);
  EXPECT_EQ(next_number(mp3), 500);
  mp3.count_frames();  // adds nothing, as its times are estimates
  EXPECT_EQ(mp3.seek(12 * second + 1), 12 * second + 1);
  EXPECT_EQ(mp3.seek(25 * second), std::nullopt);

  EXPECT_EQ(mp3.seek(4 * second), 0);
  EXPECT_EQ(mp3.count_frames(), 1000);
  // Frame 417 is the first to start after 10 s, and the entry is made behind it.
  EXPECT_EQ(mp3.seek(12 * second), 418 * frame_ticks);
  EXPECT_EQ(next_number(mp3), 418);
}

TEST(Mp3Reader, ASeekPassesOverFalseFramesOfAnotherLayer) {
  ByteBuilder bytes = frames(1000);
  for (const int offset : {20, 52}) store_be<uint32_t>(&bytes[500 * frame_size + offset], 0xFFFF1400);
  Mp3File mp3(bytes);
  mp3.seek(500 * frame_ticks + frame_ticks / 10);
  EXPECT_EQ(next_number(mp3), 501);
}

TEST(Mp3Reader, ATagWithinTheStreamAddsToTheFirst) {
  const auto tag = [](std::string_view id, std::string_view text) {
    return ByteBuilder().text("ID3").u16be(0x0300).u8(0).u32be(15).text(id).u32be(5).fill(3).text(text);
  };
  Mp3File mp3(tag("TYER", "1999").append(frames(2)).append(tag("TYER", "2024")).append(frames(2)));
  EXPECT_EQ(mp3.info.tags->year, 1999);
  EXPECT_EQ(mp3.count_frames(), 4);  // the frame before the tag too
  EXPECT_EQ(mp3.info.tags->year, 2024);
}

}  // namespace
}  // namespace vemo::test
