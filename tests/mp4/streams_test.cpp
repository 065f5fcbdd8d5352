// Reading and seeking, on files built byte by byte.

#include "mp4/mp4_support.h"

namespace vemo::test {
namespace {

constexpr int64_t tenth = 1'000'000;  // the duration of a built sample

// The four bytes 0, 0, 0, 1, which take the place of each length field when a unit is read.
const ByteBuilder code = words({1});

// Each sample holds its own number.
std::vector<ByteVector> numbered(int count) {
  std::vector<ByteVector> samples;
  samples.reserve(count);
  for (int i = 0; i < count; ++i) samples.push_back(ByteBuilder().u16be(i));
  return samples;
}

int number_of(const Sample& sample) {
  return sample.result == 0 ? static_cast<int>(big_endian(sample.bytes)) : -1;
}

TrackParts avc_track(int nal_length_size, const std::vector<ByteVector>& samples) {
  return {.handler = "vide", .entry = visual_entry("avc1", avcc(nal_length_size)), .samples = samples};
}

// A refused read consumes its sample: {7} follows the 5,000 bytes, and the end follows once
// read(0) has refused {8}. The result still tells the length and end time of what was lost.
TEST(PlainStream, ASampleThatDoesNotFitIsDropped) {
  const Movie movie(build_movie({.tracks = {{.samples = {zeros(5000), {7}, {8}}}}}));
  Stream stream = movie.open();
  const Sample large = stream.read(4096);
  EXPECT_EQ(std::tuple(large.result, large.length, large.end), std::tuple(ZMP4FD_TOO_SMALL, 5000, tenth));
  EXPECT_EQ(stream.read().bytes, bytes({7}));
  EXPECT_EQ(stream.read(0).result, ZMP4FD_TOO_SMALL);
  EXPECT_EQ(stream.read().result, ZMP4FD_END);
}

TEST(PlainStream, AFailedReadIsRepeatedFromTheSamplesStart) {
  // The halves differ, so a retry that went on from the point of failure would give other bytes.
  const ByteBuilder second = ByteBuilder().fill(9000, 1).fill(9000, 2);
  Movie movie(build_movie({.tracks = {{.samples = {{1}, second}}}}));
  Stream stream = movie.open();
  stream.read();
  movie.file.reads_until_failure = 2;
  EXPECT_EQ(stream.read().result, ZMP4FD_FAILED);
  movie.file.reads_until_failure = INT64_MAX;
  EXPECT_EQ(stream.read().bytes, second);
}

// The sizes of 300 samples do not fit the window through which their table is read.
TEST(PlainStream, ATableThatCannotBeReadIsNoEnd) {
  Movie movie(build_movie({.tracks = {{.samples = numbered(300)}}}));
  Stream stream = movie.open();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(number_of(stream.read()), i);
  // The failure must not pass for the end and must not move the stream: the retry gives 256, and
  // 257 to 299 are the 43 left.
  movie.file.reads_until_failure = 0;
  EXPECT_EQ(stream.read().result, ZMP4FD_IO_ERROR);
  movie.file.reads_until_failure = INT64_MAX;
  EXPECT_EQ(number_of(stream.read()), 256);
  EXPECT_EQ(stream.read_all().size(), 43U);
}

TEST(PlainStream, LengthFieldsBecomeStartCodes) {
  const ByteVector two_units = {2, 0xA, 0xB, 1, 0xC};
  const Movie movie(
      build_movie({.tracks = {avc_track(1, {two_units, two_units, two_units, {9, 0xA}, {1, 0xA, 1}})}}));
  Stream stream = movie.open();
  EXPECT_EQ(stream.read().bytes, code + bytes({0xA, 0xB}) + code + bytes({0xC}));
  // The length is the one after conversion, 4 + 2 + 4 + 1, though the file holds five bytes. The
  // two reads drop the second and the third sample.
  for (const uint32_t room : {10, 0}) {
    const Sample sample = stream.read(room);
    EXPECT_EQ(std::pair(sample.result, sample.length), std::pair(+ZMP4FD_TOO_SMALL, 11U));
  }
  // The length says 9 but one byte is left, so the unit is cut to it. The next sample ends in a
  // length with nothing behind it, which is an error.
  EXPECT_EQ(stream.read().bytes, code + bytes({0xA}));
  EXPECT_EQ(stream.read(100).result, ZMP4FD_MALFORMED);
}

TEST(PlainStream, FollowsRunsOfChunksAndTimesWithAConstantSize) {
  constexpr uint32_t at = first_sample_offset;
  // Chunks 1 and 2 hold three samples each, chunk 3 none, chunks 4 and 5 two each. Chunk 1 starts
  // 14 bytes in, so samples 7 to 9 come first. The empty chunk and the empty run of durations have
  // to be stepped over.
  const ByteBuilder tables = full_box("stsz", words({2, 10})) +
                             full_box("stsc", words({3, 1, 3, 1, 3, 0, 1, 4, 2, 1})) +
                             full_box("stco", words({5, at + 14, at, 0, at + 6, at + 10})) +
                             full_box("stts", words({3, 4, 50, 0, 7, 6, 100}));
  const Movie movie(build_movie({.tracks = {{.samples = numbered(10), .more_tables = tables}}}));
  const int order[] = {7, 8, 9, 0, 1, 2, 3, 4, 5, 6};
  const auto start_of = [](int i) { return i < 4 ? i * tenth / 2 : (i - 2) * tenth; };
  Stream stream = movie.open();
  EXPECT_EQ(movie.file.open_handles, 4);
  for (int i = 0; i < 10; ++i) {
    const Sample sample = stream.read();
    EXPECT_EQ(std::pair(number_of(sample), sample.start), std::pair(order[i], start_of(i)));
  }
  // Counting down makes each seek a backward one, the extra tick puts its target inside the
  // sample, and the second read shows that the seek also prepared what follows.
  for (int i = 9; i >= 0; --i) {
    EXPECT_EQ(stream.seek(start_of(i) + 1), start_of(i));
    EXPECT_EQ(number_of(stream.read()), order[i]);
    EXPECT_EQ(number_of(stream.read()), i < 9 ? order[i + 1] : -1);
  }
  EXPECT_EQ(stream.seek(9 * tenth), start_of(9)) << "the samples end before the file does";
}

TEST(PlainStream, SamplesWithoutADurationShareTheTracks) {
  const ByteBuilder no_time = full_box("stts", words({1, 4, 0}));
  const Movie movie(build_movie({.tracks = {{.samples = numbered(4), .more_tables = no_time}}}));
  EXPECT_EQ(movie.open().read_all().back().start, 3 * tenth);
}

// A video track of 90 samples of 100 ms. The stss box counts from 1, so its 1, 31 and 61 are the
// samples 0, 30 and 60. The equal durations are split into runs of 40 and 50, so lookups have to
// cross from one to the other.
class KeyFrames : public testing::Test {
 protected:
  const ByteBuilder tables =
      full_box("stss", words({3, 1, 31, 61})) + full_box("stts", words({2, 40, 100, 50, 100}));
  const Movie movie{build_movie({.tracks = {{.handler = "vide",
                                             .entry = visual_entry("mp4v"),
                                             .samples = numbered(90),
                                             .more_tables = tables}}})};
  Stream stream = movie.open();
};

// The steps share one stream, so one without a target starts where the last one ended: from 60
// there is no next key, and stepping back gives 30, 0 and none, after which the next key is 30
// again. The tie at 45 goes to the earlier key, one tick more to the later.
TEST_F(KeyFrames, EachModePicksItsOwn) {
  const struct {
    int mode;
    std::optional<int64_t> target;
    int64_t expected;
  } steps[] = {
      {ZMP4FDS_SEEK_TIME, 45 * tenth, 30 * tenth},
      {ZMP4FDS_SEEK_PREVIOUS_KEY, 59 * tenth, 30 * tenth},
      {ZMP4FDS_SEEK_NEAREST_KEY, 45 * tenth, 30 * tenth},
      {ZMP4FDS_SEEK_NEAREST_KEY, 45 * tenth + 1, 60 * tenth},
      {ZMP4FDS_SEEK_NEAREST_KEY, 89 * tenth, 60 * tenth},
      {ZMP4FDS_SEEK_NEXT_KEY, 30 * tenth, 60 * tenth},
      {ZMP4FDS_SEEK_NEXT_KEY, {}, Stream::no_key},
      {ZMP4FDS_SEEK_PREVIOUS_KEY, {}, 30 * tenth},
      {ZMP4FDS_SEEK_PREVIOUS_KEY, {}, 0},
      {ZMP4FDS_SEEK_PREVIOUS_KEY, {}, Stream::no_key},
      {ZMP4FDS_SEEK_NEXT_KEY, {}, 30 * tenth},
      {ZMP4FDS_SEEK_NEXT_KEY, 91 * tenth, ZMP4FD_FAILED},
      {ZMP4FDS_SEEK_TIME, {}, ZMP4FD_FAILED},
      {4, 0, ZMP4FD_FAILED},
      {ZMP4FDS_SEEK_TIME, 95 * tenth, ZMP4FD_NOT_FOUND},
  };
  for (const auto& [mode, target, expected] : steps) {
    ASSERT_EQ(stream.seek(target, mode), expected) << "mode " << mode << ", target " << target.value_or(-1);
  }
  // The failed steps have left the stream at its end, not at the 30 of the last success; a seek to
  // 0 makes it usable again.
  EXPECT_EQ(stream.read().result, ZMP4FD_END);
  EXPECT_EQ(stream.seek(0), 0);
  EXPECT_EQ(number_of(stream.read()), 0);
}

TEST_F(KeyFrames, TheirTableLeavesTheStreamWhereItWas) {
  stream.seek(30 * tenth);
  zmp4fds_idx_entry entries[3] = {};
  int32_t needed = 0;
  uint32_t count = 0;
  // An entry takes 16 bytes, so three need 48. With one byte less the call is refused but still
  // fills in the size and the count.
  EXPECT_EQ(zmp4fds_get_idx_table(stream.get(), entries, 47, &needed, &count), ZMP4FD_TOO_SMALL);
  EXPECT_EQ(std::pair(needed, count), std::pair(48, 3U));
  ASSERT_EQ(zmp4fds_get_idx_table(stream.get(), entries, 48, &needed, &count), ZMP4FD_OK);
  EXPECT_EQ(std::pair(entries[2].sample, entries[2].time), std::pair(60U, 60 * tenth));
  EXPECT_EQ(stream.read_all().back().start, 89 * tenth);

  // Cleared so that the same query through the movie has to fill it anew.
  entries[1] = {};
  ASSERT_EQ(zmp4fd_get_idx_table(movie.get(), 0, entries, 48, &needed, &count), ZMP4FD_OK);
  EXPECT_EQ(std::pair(entries[1].sample, entries[1].time), std::pair(30U, 30 * tenth));
}

TEST(PlainStream, WithoutASyncTableASeekLooksAtThePictures) {
  // Behind the two-byte length, 0x41 starts a picture that is no key picture. In sample 20 another
  // unit, 0x06, precedes the key picture 0x65, so looking at first units alone would miss it.
  std::vector<ByteVector> samples(300, bytes({0, 3, 0x41, 1, 1}));
  samples[20] = bytes({0, 2, 0x06, 1, 0, 5, 0x65, 1, 1, 1, 1});
  const Movie movie(build_movie({.tracks = {avc_track(2, samples)}}));
  Stream stream = movie.open();
  // The key picture lies 255 samples back, which is the limit: from sample 0, the last line asks
  // for 276 and finds nothing. The next line gets 21 for the same target because the stream then
  // stands at 20.
  EXPECT_EQ(stream.seek(275 * tenth), 20 * tenth);
  EXPECT_EQ(stream.seek(276 * tenth), 21 * tenth) << "a forward seek does not go back";
  EXPECT_EQ(stream.seek(10 * tenth), 0);
  EXPECT_EQ(stream.seek({}, ZMP4FDS_SEEK_NEXT_KEY), Stream::no_key);
  EXPECT_EQ(stream.seek(tenth, ZMP4FDS_SEEK_NEAREST_KEY), ZMP4FD_UNSUPPORTED);
  EXPECT_EQ(stream.seek(276 * tenth), ZMP4FD_NOT_FOUND);
}

// --- Fragments ---

// A file up to its first fragment. The samples of its one track last 100 ms and have two bytes, by default.
ByteBuilder fragmented(TrackParts track = {}) {
  track.samples = {};
  return build_movie({.brand = "dash",
                      .tracks = {track},
                      .in_moov = box("mvex", full_box("trex", words({1, 1, 100, 2, 0})))});
}

// The tfhd box holds the file offset of the first media byte, which depends on the size of the
// moof box around it. That offset always takes 64 bits, so a trial box with 0 has the right size;
// 8 more bytes skip the mdat header.
void add_fragment(ByteBuilder& file, const ByteVector& in_traf, const ByteVector& media) {
  const auto moof = [&](uint64_t base) {
    return box("moof", box("traf", full_box("tfhd", words({1}).u64be(base), 1) + in_traf));
  };
  file.append(moof(file.size() + moof(0).size() + 8)).append(box("mdat", media));
}

// Without flags a run gives only its count: duration and size come from the trex box, and the data
// follow those of the run before.
ByteBuilder plain_run(uint32_t count) { return full_box("trun", words({count})); }

// The flags 0x201 announce a data offset and sizes: one sample of three bytes, one byte past the
// base. The run of two goes on behind it with 2, 2 and 3, 3. The last fragment claims 0xFFFFFFFF
// samples for two bytes and adds none, so the duration stays at 400 ms.
TEST(FragmentedStream, RunsFollowEachOtherAndASampleThatDoesNotFitStays) {
  ByteBuilder file = fragmented();
  add_fragment(file, full_box("trun", words({1, 1, 3}), 0x201) + plain_run(0) + plain_run(2),
               {0, 1, 1, 1, 2, 2, 3, 3});
  add_fragment(file, plain_run(0), {});
  add_fragment(file, plain_run(1), {4, 4});
  add_fragment(file, plain_run(0xFFFFFFFF), {5, 5});
  const Movie movie(file);
  EXPECT_EQ(movie.info.duration, 4 * tenth);
  Stream stream = movie.open();
  const Sample refused = stream.read(2);
  EXPECT_EQ(std::pair(refused.result, refused.length), std::pair(+ZMP4FD_TOO_SMALL, 3U));
  std::vector<int> numbers;
  for (const Sample& sample : stream.read_all()) numbers.push_back(number_of(sample));
  EXPECT_EQ(numbers, std::vector({0x10101, 0x202, 0x303, 0x404}));
  EXPECT_EQ(stream.seek(tenth), ZMP4FD_NOT_FOUND) << "there is no index";
}

// An entry names a moof box, then a traf, a run and a sample, each counted from 1, with three
// bytes for the sample. Run 1 holds samples 0 and 1, so the second sample of run 2 is number 3, at
// 300 ms.
TEST(FragmentedStream, ARandomAccessEntryMayPointIntoARun) {
  ByteBuilder file = fragmented({.handler = "vide", .entry = visual_entry("mp4v")});
  const size_t moof = file.size();
  add_fragment(file, plain_run(2) + plain_run(3), {0, 0, 0, 1, 0, 2, 0, 3, 0, 4});
  const ByteBuilder entries =
      words({0, moof}) + bytes({1, 1, 0, 0, 1}) + words({300, moof}) + bytes({1, 2, 0, 0, 2});
  const Movie movie(file + box("mfra", full_box("tfra", words({1, 2, 2}) + entries)));
  Stream stream = movie.open();
  EXPECT_EQ(stream.seek(4 * tenth), 3 * tenth);
  EXPECT_EQ(number_of(stream.read()), 3);
  EXPECT_EQ(stream.seek(2 * tenth), 0);
  EXPECT_EQ(stream.seek(2 * tenth, ZMP4FDS_SEEK_NEAREST_KEY), ZMP4FD_UNSUPPORTED);
}

TEST(FragmentedStream, ASeekCollectsTheSegmentIndexesThatTheWalkDidNotReach) {
  ByteBuilder file = fragmented();
  const ByteBuilder duration = full_box("mehd", words({300}));
  file.append(duration);
  for (int segment = 0; segment < 3; ++segment) {
    for (int i = 0; i < 4100; ++i) file.append(box("free"));
    // Built only for its size, which the index in front of the real fragment has to state.
    ByteBuilder probe;
    add_fragment(probe, plain_run(1), {0, 0});
    // Each index starts its own time at 0, so segment 1 can only be placed at 100 ms by adding up
    // the durations of the indexes before it.
    file.append(full_box("sidx", words({1, 1000, 0, 0, 1, probe.size(), 100, 0x90000000})));
    add_fragment(file, plain_run(1), bytes({0, segment}));
  }
  const Movie movie(file);
  Stream stream = movie.open();
  EXPECT_EQ(stream.seek(tenth + 5), tenth);
  EXPECT_EQ(number_of(stream.read()), 1);
  EXPECT_EQ(stream.seek(2 * tenth + 5), 2 * tenth);
  EXPECT_EQ(number_of(stream.read()), 2);
}

ByteBuilder protection(const char* format, int iv_size) {
  const ByteBuilder tenc = full_box("tenc", bytes({0, 0, 1, iv_size}).text("0123456789abcdef"));
  return box("sinf", box("frma", text(format)) + box("schi", tenc));
}

// A result holds four bytes that end in the IV size, the IV, the 16-byte key ID and the media. The
// first senc box has one IV for two samples, so the second gets eight zeros. The next box sets
// flag 1 and replaces the track's defaults with its own. The last announces an IV of 17 bytes, and
// its sample is not delivered.
TEST(EncryptedStream, ASampleComesBehindItsKeyAndIv) {
  ByteBuilder file = fragmented({.entry = audio_entry("enca", esds({0x12, 0x10}) + protection("mp4a", 8))});
  add_fragment(file, plain_run(2) + full_box("senc", words({1}).text("first iv")), {1, 2, 3, 4});
  const ByteBuilder other_key = bytes({0, 0, 2, 16}).text("fedcba9876543210");
  add_fragment(file, plain_run(1) + full_box("senc", other_key + words({1}).text("a longer vector."), 1),
               {5, 6});
  add_fragment(file, plain_run(1) + full_box("senc", bytes({0, 0, 1, 17}) + zeros(20), 1), {7, 8});
  const std::vector<Sample> samples = Movie(file).open().read_all();
  ASSERT_EQ(samples.size(), 3U);
  EXPECT_EQ(samples[0].bytes, bytes({0, 0, 1, 8}).text("first iv0123456789abcdef") + bytes({1, 2}));
  EXPECT_EQ(samples[1].bytes, bytes({0, 0, 1, 8}).fill(8).text("0123456789abcdef") + bytes({3, 4}));
  EXPECT_EQ(samples[2].bytes, bytes({0, 0, 2, 16}).text("a longer vector.fedcba9876543210") + bytes({5, 6}));
}

TEST(EncryptedStream, TheSubsampleMapCountsStartCodes) {
  ByteBuilder file =
      fragmented({.handler = "vide", .entry = visual_entry("encv", avcc(2) + protection("avc1", 8))});
  // Clear and encrypted bytes in pairs: 6 + 2 cover the first two units with their length fields,
  // 3 + 1 the third.
  const ByteBuilder subsamples = ByteBuilder().u16be(2).u16be(6).u32be(2).u16be(3).u32be(1);
  add_fragment(
      file,
      full_box("trun", words({1, 12}), 0x200) + full_box("senc", words({1}).text("first iv") + subsamples, 2),
      {0, 1, 0xA, 0, 3, 0xB, 0xB, 0xB, 0, 2, 0xC, 0xC});
  ByteBuilder expected = bytes({0, 0, 1, 8}).text("first iv0123456789abcdef");
  // A start code is 2 bytes longer than the length field it replaces, and these bytes are clear:
  // two units turn 6 into 10, one turns 3 into 5. The next line gives the number of units and
  // their lengths without start codes.
  expected.u32le(2).u16le(6 + 2 * 2).u32le(2).u16le(3 + 2).u32le(1);
  expected.u32le(3).u32le(1).u32le(3).u32le(2);
  EXPECT_EQ(Movie(file).open().read().bytes,
            expected + code + bytes({0xA}) + code + bytes({0xB, 0xB, 0xB}) + code + bytes({0xC, 0xC}));
}

}  // namespace
}  // namespace vemo::test
