/*
 * Builds small ASF files in memory, some of them cut short or inconsistent, and checks where seeks
 * land and which key frames an index lists. expect_steps runs a list of steps on one open stream,
 * so each step starts where the one before it left the reader, and their order matters. The index
 * tests mostly ask the C functions for records and compare times or counts.
 */
#include <fstream>
#include <string>

#include "asf/builder.h"
#include "asf/reading.h"
#include "support/memory_file.h"

namespace vemo::test {
namespace {

// A frame for each second, in the packet of that number. Those at 0, 3, 6 and 9 s are key frames.
AsfFile video(const ByteBuilder& trailer = {}) {
  std::vector<ByteBuilder> packets;
  for (int second = 0; second < 10; ++second) {
    const uint8_t stream = second % 3 == 0 ? key_frame | 1 : 1;
    packets.push_back(packet({.stream = stream, .time_ms = 1000 * second, .data = "frame"}));
  }
  return {video_stream(), packets, trailer};
}

// The index counts the preroll of one second.
ByteBuilder index() { return simple_index({0, 0, 0, 0, 3, 3, 3, 6, 6, 6, 9}); }

constexpr int64_t at_end = -100;

// MemoryFile is the first base because bases are built in order, and table() needs the finished
// file. The reader also goes away before the file it reads.
struct Opened : MemoryFile, StreamReader {
  using StreamReader::seek;

  explicit Opened(const AsfFile& file) : MemoryFile(file.bytes()), StreamReader(table()) {}

  // Also checks that reading goes on there.
  int64_t seek_ms(std::optional<int64_t> target_ms, int mode) {
    const int64_t reached = seek(target_ms ? std::optional(*target_ms * ms) : std::nullopt, mode);
    // ZWMF_END is not negative, so the end of the stream comes out as at_end, while errors keep
    // their code.
    if (reached < 0) return result < 0 ? result : at_end;
    // This read consumes a frame, so a following step without a target starts from behind the
    // frame reached.
    EXPECT_EQ(next().value().time, reached);
    return reached / ms;
  }
};

constexpr std::nullopt_t none = std::nullopt;

struct Step {
  int mode;
  std::optional<int64_t> target_ms;
  int64_t outcome;  // the time reached in ms, an error code or at_end
};

void expect_steps(const AsfFile& file, const std::vector<Step>& steps) {
  Opened stream(file);
  for (const Step& step : steps) {
    EXPECT_EQ(stream.seek_ms(step.target_ms, step.mode), step.outcome) << "step " << &step - steps.data();
  }
}

std::vector<int64_t> key_times_ms(const Demuxer& demuxer) {
  zwmfd_idx_record records[8];
  uint32_t bytes = 0;
  uint32_t count = 0;
  zwmfd_get_idx_table(demuxer.handle.get(), 0, records, sizeof records, &bytes, &count);
  std::vector<int64_t> times;
  for (uint32_t i = 0; i < count; ++i) times.push_back(records[i].time / ms);
  return times;
}

TEST(Seek, WithAnIndex) {
  // Entry i stands for i seconds with the preroll included: 3500 ms looks up entry 4 and 5999 ms
  // entry 6, both packet 3, while 6000 ms looks up entry 7, packet 6. 4500 ms is midway between
  // two key frames and goes to the earlier. A next key frame lies strictly after the target, so
  // 3000 gives 6000.
  expect_steps(video(index()), {{ZWMF_SEEK_TIME, 3500, 3000},
                                {ZWMF_SEEK_TIME, 5999, 3000},
                                {ZWMF_SEEK_TIME, 6000, 6000},
                                {ZWMF_SEEK_NEXT_KEY, none, 9000},
                                {ZWMF_SEEK_NEXT_KEY, none, at_end},
                                {ZWMF_SEEK_PREVIOUS_KEY, none, 6000},
                                {ZWMF_SEEK_CLOSEST_KEY, 4500, 3000},
                                {ZWMF_SEEK_CLOSEST_KEY, 4501, 6000},
                                {ZWMF_SEEK_CLOSEST_KEY, 9900, 9000},
                                {ZWMF_SEEK_NEXT_KEY, 3000, 6000},
                                {ZWMF_SEEK_NEXT_KEY, -1, ZWMF_FAILED},
                                {ZWMF_SEEK_TIME, duration_ms + 1, at_end},
                                {ZWMF_SEEK_TIME, 0, 0},
                                {ZWMF_SEEK_PREVIOUS_KEY, none, at_end},
                                {ZWMF_SEEK_TIME, none, ZWMF_BAD_ARGUMENT},
                                {4, 0, ZWMF_FAILED}});
}

TEST(Seek, ByCrawling) {
  // Every entry names packet 0, and the reader works as if there were no index: stepping back
  // gives ZWMF_NO_INDEX. A plain seek may then land behind its target, as 5500 does at 6000.
  expect_steps(video(simple_index({0, 0, 0, 0})), {{ZWMF_SEEK_TIME, 4500, 3000},
                                                   {ZWMF_SEEK_TIME, 5500, 6000},
                                                   {ZWMF_SEEK_CLOSEST_KEY, 8000, 6000},
                                                   {ZWMF_SEEK_TIME, 9500, at_end},
                                                   {ZWMF_SEEK_NEXT_KEY, 3500, 6000},
                                                   {ZWMF_SEEK_NEXT_KEY, 0, 0},
                                                   {ZWMF_SEEK_NEXT_KEY, none, ZWMF_BAD_ARGUMENT},
                                                   {ZWMF_SEEK_PREVIOUS_KEY, none, ZWMF_NO_INDEX}});
  const ByteBuilder late = packet({Piece{.data = "frame"}.bytes()}, 900);
  expect_steps({video_stream(), {late, late}}, {{ZWMF_SEEK_TIME, 500, 0}});

  // A download cut after half its packets: the estimate for 8 s lies beyond what the file holds.
  AsfFile cut = video(simple_index({0, 0, 0, 0}));
  cut.packet_count = 20;
  cut.trailer = {};
  expect_steps(cut, {{ZWMF_SEEK_TIME, 4500, 3000}, {ZWMF_SEEK_TIME, 8000, at_end}});
}

// The header of a file that is being broadcast, or of one whose preroll takes all its time, gives no
// duration.
TEST(Seek, WithoutADurationFindsItsTarget) {
  AsfFile unknown = video(index());
  // play_ms includes the preroll, so this leaves a duration of zero. Taken literally, that would
  // put 3500 ms beyond the end.
  unknown.play_ms = preroll_ms;
  expect_steps(unknown, {{ZWMF_SEEK_TIME, 3500, 3000}, {ZWMF_SEEK_TIME, 0, 0}});
}

TEST(Seek, CrawlingGivesUpOnKeyFramesThatAreFarApart) {
  for (const int others : {1022, 1023}) {
    // The key frame comes first, and others counts the packets after it, the last of them at 9 s.
    // With 1022 of them the key frame is still found; 1023 is one too many.
    std::vector<ByteBuilder> packets(others + 1, packet({.data = "frame"}));
    packets.front() = packet({.stream = key_frame | 1, .data = "key"});
    packets.back() = packet({.time_ms = 9000, .data = "frame"});
    expect_steps({video_stream(), packets},
                 {{ZWMF_SEEK_TIME, 9000, others < 1023 ? 0 : int64_t{ZWMF_NO_INDEX}}});
  }
}

TEST(Seek, ByProportion) {
  AsfFile audio = video();
  audio.objects = audio_stream();
  // Packet 7 now holds bytes 1 to 4 of a five-byte object whose start is absent, so a seek to 7 s
  // goes on to the whole frame at 8 s.
  audio.packets[7] = packet({.data = "tail", .offset = 1, .object_size = 5});
  expect_steps(
      audio,
      {{ZWMF_SEEK_TIME, 4999, 4000}, {ZWMF_SEEK_TIME, 7000, 8000}, {ZWMF_SEEK_TIME, duration_ms, at_end}});

  // The packet lies 4 GiB into the data, beyond the end of the file, which 32 bits would take for its start.
  audio.packet_count = 1 << 27;
  expect_steps(audio, {{ZWMF_SEEK_TIME, duration_ms / 2, at_end}, {ZWMF_SEEK_TIME, 0, 0}});
}

// It used to rewind and report success.
TEST(Seek, BeyondTheDurationEndsTheStream) {
  AsfFile lone_audio = video();
  lone_audio.objects = audio_stream();
  for (const AsfFile& file : {video(index()), video(), lone_audio}) {
    for (const int mode : {ZWMF_SEEK_TIME, ZWMF_SEEK_CLOSEST_KEY}) {
      Opened stream(file);
      EXPECT_EQ(stream.seek((duration_ms + 1) * ms, mode), -1);
      EXPECT_EQ(stream.result, ZWMF_END);
      EXPECT_EQ(stream.next(), std::nullopt);
      EXPECT_EQ(stream.result, ZWMF_END);
    }
  }
}

TEST(Index, ListsItsKeyFrames) {
  const MemoryFile file(video(index()).bytes());
  const Demuxer demuxer(file.table());
  EXPECT_EQ(key_times_ms(demuxer), (std::vector<int64_t>{0, 3000, 6000, 9000}));

  zwmfds_ctx* stream = zwmfds_open(demuxer.handle.get(), 0, nullptr);
  zwmfd_idx_record records[4];
  uint32_t bytes = 0;
  uint32_t count = 0;
  EXPECT_EQ(zwmfds_get_idx_table(stream, nullptr, 0, &bytes, &count), ZWMF_OK);
  // Without a buffer the call reports the size needed, 16 bytes for each of four records. The 63
  // bytes offered next are one too few.
  EXPECT_EQ(std::tuple(bytes, count), std::tuple(64U, 4U));
  EXPECT_EQ(zwmfds_get_idx_table(stream, records, 63, &bytes, &count), ZWMF_TOO_SMALL);
  EXPECT_EQ(zwmfd_get_idx_table(demuxer.handle.get(), 0, nullptr, 0, &bytes, &count), ZWMF_BAD_ARGUMENT);
  EXPECT_EQ(zwmfds_get_idx_table(Opened(video()).handle, nullptr, 0, &bytes, &count), ZWMF_NO_INDEX);
}

TEST(Index, ThatStartsLateIsShiftedAndCorrectedOnce) {
  // Packets 3, 6 and 9 come out as 0, 3 and 6 s, with the first moved to zero. Asking the same
  // demuxer twice shows that the shift does not add up.
  const MemoryFile file(video(simple_index({3, 3, 3, 6, 6, 9})).bytes());
  const Demuxer demuxer(file.table());
  for (int open = 0; open < 2; ++open)
    EXPECT_EQ(key_times_ms(demuxer), (std::vector<int64_t>{0, 3000, 6000}));
  EXPECT_EQ(Opened(video(simple_index({3}))).rest().size(), 10U);
}

TEST(Index, ThatIsCutKeepsTheEntriesItHas) {
  ByteBuilder cut = index();
  // The object has 56 bytes before its six-byte entries. Six entries and half of the seventh
  // remain, and they name packets 0 and 3.
  cut.resize(56 + 6 * 6 + 3);
  EXPECT_EQ(key_times_ms(Demuxer(MemoryFile(video(cut).bytes()).table())), (std::vector<int64_t>{0, 3000}));
}

TEST(Index, IsTakenFromASideFile) {
  const std::string path = scratch_path("video.wmv");
  const auto write = [](const std::string& to, Bytes bytes) { std::ofstream(to) << text_of(bytes); };
  const auto keys_with = [&](Bytes side_file) {
    write(scratch_path("video.wmv.index"), side_file);
    return key_times_ms(Demuxer(DiskFile(path).table())).size();
  };
  // The video's own index names just packet 3, so four key frames can come only from the side
  // file. A side file one byte short gives none, whereas a cut index inside the video keeps its
  // whole entries.
  write(path, video(simple_index({3, 3})).bytes());
  EXPECT_EQ(keys_with(index()), 4U);
  EXPECT_EQ(keys_with(Bytes(index()).first(index().size() - 1)), 0U);
  EXPECT_EQ(keys_with(simple_index({3, 3, 3, 6, 6, 6})), 0U);
  EXPECT_EQ(keys_with(simple_index({})), 0U);
}

}  // namespace
}  // namespace vemo::test
