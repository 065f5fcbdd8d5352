/*
 * Tests the WAV reader on files built in memory, byte by byte. header() writes everything up to
 * the first chunk after the format, each test appends its own chunks, and Opened creates a reader
 * on the result and keeps what the creation reported. At 100 bytes a second, byte positions turn
 * into times at a glance, which the tests of seeking and reading rely on.
 */
#include <array>

#include "common/handle.h"
#include "common/units.h"
#include "support/byte_builder.h"
#include "support/fixtures.h"
#include "support/memory_file.h"
#include "vemo/wav.h"

namespace vemo::test {
namespace {

// Mono, 16 bits, 50 Hz: 100 bytes a second.
ByteBuilder header(uint32_t format_size = 16, int tag = 1) {
  ByteBuilder bytes;
  bytes.text("RIFF").u32le(0xFFFFFFFF).text("WAVEfmt ").u32le(format_size);
  // The byte rate field says 7, not the 50 * 2 = 100 that the samples take, so a reported rate of
  // 100 cannot come from it. format_size must be at least 16, or the unsigned fill count wraps.
  return bytes.u16le(tag).u16le(1).u32le(50).u32le(7).u16le(2).u16le(16).fill(format_size - 16);
}

// The reader is declared last and so is deleted first, while its file still exists. The error
// starts at 1, so a creation that never writes it cannot pass for a success.
struct Opened {
  explicit Opened(Bytes bytes) : file(bytes) { reader.reset(zwavd_create(file.table(), &info, &error)); }

  MemoryFile file;
  zwavd_info info = {};
  int32_t error = 1;
  Scoped<zwavd_ctx, zwavd_delete> reader;
};

TEST(WavReader, DeliversExactlyTheDataChunk) {
  ByteBuilder bytes = header(18).text("LIST").u32le(3).fill(4, 'x').text("data").u32le(370);
  for (int i = 0; i < 370; ++i) bytes.u8(i / 100);
  const Opened wav(bytes.text("id3 ").u32le(500).fill(500, 'x'));
  zwavd_info info = {};
  ASSERT_EQ(zwavd_get_info(wav.reader.get(), &info), ZWAVD_OK);
  EXPECT_EQ(info.media_type, ZCMN_MT_PCM);
  EXPECT_EQ(info.byte_rate, 100);
  EXPECT_EQ(info.duration, 4 * ticks_per_second);  // (370 + 36) / 100

  const int64_t target = 15 * ticks_per_second / 10;
  int64_t reached = 0;
  ASSERT_EQ(zwavd_seek(wav.reader.get(), &target, &reached), ZWAVD_OK);
  EXPECT_EQ(reached, target);
  // The seek reports 1.5 s as asked but goes back to the start of that second, byte 100. The first
  // read takes the bytes 100 to 249, the second the last 120, already with ZWAVD_END, and the
  // third nothing. Times are rounded down to whole seconds: 250 / 100 gives 2, and 370 / 100 gives
  // 3.
  const struct {
    int result;
    uint32_t length;
    int start, end;
  } blocks[] = {{ZWAVD_OK, 150, 1, 2}, {ZWAVD_END, 120, 2, 3}, {ZWAVD_END, 0, 3, 3}};
  for (const auto& block : blocks) {
    uint8_t buffer[150] = {};
    uint32_t length = 0;
    int64_t start = 0;
    int64_t end = 0;
    EXPECT_EQ(zwavd_get_frm(wav.reader.get(), buffer, sizeof buffer, &length, &start, &end), block.result);
    ASSERT_EQ(length, block.length);
    EXPECT_EQ(start, block.start * ticks_per_second);
    EXPECT_EQ(end, block.end * ticks_per_second);
    // Each data byte holds its own second, so the first one read shows where the block began.
    EXPECT_EQ(buffer[0], length ? block.start : 0);
  }
}

// 3.7 s of samples.
TEST(WavReader, ASeekBeyondTheLastSampleEndsThere) {
  const ByteVector bytes = header().text("data").u32le(370).fill(370, 1);
  const Opened wav(bytes);
  const struct {
    int64_t target, reached;
    int result;
  } cases[] = {
      {39 * ticks_per_second / 10, 39 * ticks_per_second / 10, ZWAVD_OK},
      {4 * ticks_per_second, 3 * ticks_per_second, ZWAVD_END},
      {INT64_MAX, 3 * ticks_per_second, ZWAVD_END},
  };
  // 3.9 s lies beyond the samples but within second 3, which starts at byte 300 of 370, so it is
  // accepted. Second 4 would start at byte 400, so the seek ends at 370 / 100 = 3 whole seconds.
  for (const auto& c : cases) {
    int64_t reached = 0;
    EXPECT_EQ(zwavd_seek(wav.reader.get(), &c.target, &reached), c.result) << c.target;
    EXPECT_EQ(reached, c.reached) << c.target;
  }
  uint8_t buffer[100];
  uint32_t length = 1;
  EXPECT_EQ(zwavd_get_frm(wav.reader.get(), buffer, sizeof buffer, &length, nullptr, nullptr), ZWAVD_END);
  EXPECT_EQ(length, 0U);
}

struct Block {
  int result;
  uint32_t length;
  int64_t start, end;
  std::array<uint8_t, 100> bytes;
};

Block read_block(zwavd_ctx* reader) {
  Block block = {};
  block.result =
      zwavd_get_frm(reader, block.bytes.data(), block.bytes.size(), &block.length, &block.start, &block.end);
  return block;
}

// 3.7 s of samples, each byte its own position.
TEST(WavReader, AFailedSeekLeavesTheReaderWhereItStood) {
  ByteBuilder bytes = header().text("data").u32le(370);
  for (int i = 0; i < 370; ++i) bytes.u8(i);
  const struct {
    const char* what;
    int blocks_before;
    int64_t target;
  } cases[] = {
      {"forward from the start", 0, 15 * ticks_per_second / 10},
      {"back to the start", 2, 0},
      {"beyond the end", 1, 10 * ticks_per_second},
  };
  for (const auto& c : cases) {
    // Both readers take the same steps over the same bytes, but only one has a seek fail. The next
    // block of the other is what the failed one must still deliver.
    Opened failing(bytes);
    const Opened unmoved(bytes);
    for (int i = 0; i < c.blocks_before; ++i) {
      read_block(failing.reader.get());
      read_block(unmoved.reader.get());
    }
    failing.file.seeks_until_failure = 0;
    int64_t reached = -1;
    EXPECT_EQ(zwavd_seek(failing.reader.get(), &c.target, &reached), ZWAVD_FILE_ERROR) << c.what;
    // A block is 100 bytes, or one second, so after 2 blocks the failed seek must report 2 s and
    // not its target.
    EXPECT_EQ(reached, c.blocks_before * ticks_per_second) << c.what;

    const Block got = read_block(failing.reader.get());
    const Block expected = read_block(unmoved.reader.get());
    EXPECT_EQ(got.result, expected.result) << c.what;
    EXPECT_EQ(got.length, expected.length) << c.what;
    EXPECT_EQ(got.start, expected.start) << c.what;
    EXPECT_EQ(got.end, expected.end) << c.what;
    EXPECT_EQ(got.bytes, expected.bytes) << c.what;
  }
}

TEST(WavReader, RefusesMissingArguments) {
  const MemoryFile file(header().text("data").u32le(100).fill(100));
  int32_t error = 1;
  const Scoped<zwavd_ctx, zwavd_delete> reader(zwavd_create(file.table(), nullptr, &error));
  // Create and get_info accept a null info. A null target or buffer gives ZWAVD_END, the code that
  // also marks the end of the data.
  EXPECT_EQ(error, ZWAVD_OK);
  EXPECT_EQ(zwavd_get_info(reader.get(), nullptr), ZWAVD_OK);
  EXPECT_EQ(zwavd_seek(reader.get(), nullptr, nullptr), ZWAVD_END);
  EXPECT_EQ(zwavd_get_frm(reader.get(), nullptr, 10, nullptr, nullptr, nullptr), ZWAVD_END);
  const Scoped<zwavd_ctx, zwavd_delete> no_table(zwavd_create(nullptr, nullptr, &error));
  EXPECT_EQ(error, ZWAVD_FILE_ERROR);
}

TEST(WavReader, ReportsWhatTheHeaderLacks) {
  const struct {
    const char* what;
    ByteVector bytes;
    int32_t error;
    zcmn_mt type;
    int seconds;
  } cases[] = {
      {"size unknown", header().text("data").u32le(0xFFFFFFFF).fill(200), 0, ZCMN_MT_PCM, 2},
      {"floating point", header(16, 3).text("data").u32le(200).fill(200), 0, 0, 2},
      {"no data chunk", header().fill(100000), 0, ZCMN_MT_PCM, 0},
      {"cut short", ByteBuilder().text("RIFF....WAVEfmt "), 0, 0, 0},
      {"another RIFF", ByteBuilder().text("RIFF....AVI LIST"), ZWAVD_NOT_WAVE, 0, 0},
  };
  // Only the other RIFF type is an error. An unknown format or a missing chunk shows as a type or
  // a duration of 0 instead, so callers must look at both.
  for (const auto& c : cases) {
    const Opened wav(c.bytes);
    EXPECT_EQ(wav.error, c.error) << c.what;
    EXPECT_EQ(wav.info.media_type, c.type) << c.what;
    EXPECT_EQ(wav.info.duration, c.seconds * ticks_per_second) << c.what;
  }

  zwavd_info info = {};
  int32_t error = 0;
  const Scoped<zwavd_ctx, zwavd_delete> missing(
      zwavd_create(DiskFile("/nonexistent").table(), &info, &error));
  EXPECT_EQ(error, ZWAVD_FILE_ERROR);
  EXPECT_EQ(zwavd_get_frm(missing.get(), nullptr, 0, nullptr, nullptr, nullptr), ZWAVD_FILE_ERROR);
  const int64_t start = 0;
  EXPECT_EQ(zwavd_seek(missing.get(), &start, nullptr), ZWAVD_FILE_ERROR);
  EXPECT_EQ(zwavd_get_info(nullptr, &info), ZWAVD_END);
}

}  // namespace
}  // namespace vemo::test
