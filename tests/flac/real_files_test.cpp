// Whole files, against the flac program.
#include <algorithm>
#include <random>
#include <string>

#include "flac/driving.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

// Two mono sources with seeds 1 and 2 become the channels of one stereo file, so the channels
// differ; fixed seeds keep the noise the same on each run.
std::string noise(int seconds) {
  const std::string source = " -f lavfi -i anoisesrc=d=" + std::to_string(seconds) + ":c=pink:r=44100:seed=";
  return made("n.wav", "ffmpeg" + source + "1" + source + "2 -filter_complex amerge -bitexact $OUT");
}

// The -t 3 before -i limits what is read from the song, while format lands after it and shapes the
// output, so "-t 0.3" there cuts the file shorter still.
std::string music(const std::string& format = "") {
  return made("music.wav", "ffmpeg -ss 60 -t 3 -i " + song(2) + " " + format + " -bitexact $OUT");
}

std::string encoded(const std::string& wav, const std::string& options = "") {
  return made("encoded.flac", "flac --totally-silent " + options + " -o $OUT " + wav);
}

// Raw little-endian signed samples without a header, so the bytes compare directly with what
// Decoded collects.
ByteVector reference_pcm(const std::string& path) {
  return read_file(
      made("reference.pcm", "flac -s -d --force-raw-format --endian=little --sign=signed -o $OUT " + path));
}

// The generator starts from its default seed at each call, so a given size always appends the same
// bytes.
ByteVector with_trailing_tag(ByteVector bytes, size_t size) {
  std::generate_n(std::back_inserter(bytes), size, [random = std::mt19937()]() mutable { return random(); });
  return bytes;
}

struct Decoded {
  explicit Decoded(Bytes file, bool with_stream_header = false) : reader(file) {
    Decoder decoder(as_stream, 1 << 18);
    // Without this the decoder gets frames alone; uncommon-07 then fails on each of its 127
    // frames.
    if (with_stream_header) decoder.decode(reader.stream_header());
    for (const Frame& frame : reader.rest()) {
      // A failed frame is counted and the loop goes on, so one bad frame does not hide those after
      // it.
      failures += decoder.decode(frame.bytes) != ZFLACD_OK;
      pcm.insert(pcm.end(), decoder.output().begin(), decoder.output().end());
    }
    // Copied out because the decoder ends with the constructor.
    frames = decoder.status.frame_count;
  }

  Reader reader;
  ByteVector pcm;
  int frames = 0;
  int failures = 0;
};

// Takes the first path that has a component starting with prefix, the slash tying the match to its
// start. With no match the test is marked failed but goes on with an empty file.
ByteVector vector(const std::string& prefix) {
  for (const std::string& path : vector_paths("flac", ".flac")) {
    if (path.find("/" + prefix) != std::string::npos) return read_file(path);
  }
  ADD_FAILURE() << "no test vector " << prefix;
  return {};
}

TEST(RealFiles, DecodeExactly) {
  const LeakCheck leaks;
  std::vector<std::string> paths = {
      encoded(noise(100), "-8"), encoded(music(), "-0"),
      encoded(music("-c:a pcm_s24le -ar 96000"), "-l 32 -b 16384"),
      encoded(made("six.wav",
                   "sox -R -n -r 48000 -b 24 -c 6 $OUT synth 2 pinknoise sine 300 sine 500 sine 50 "
                   "sine 700 sine 900"),
              "--channel-map=none")};
  for (const std::string& path : paths)
    EXPECT_TRUE(Decoded(read_file(path)).pcm == reference_pcm(path)) << path;
}

TEST(RealFiles, EveryPredictorOrderDecodesExactly) {
  const std::string wav = music("-t 0.3");
  const ByteVector expected = reference_pcm(encoded(wav));
  // Equal minimum and maximum pin the encoder to one order. FLAC is lossless, so one reference
  // serves them all.
  for (const int order : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 32}) {
    const std::string orders =
        " -min_prediction_order " + std::to_string(order) + " -max_prediction_order " + std::to_string(order);
    const std::string path = made("order.flac", "ffmpeg -i " + wav + orders + " $OUT");
    EXPECT_TRUE(Decoded(read_file(path)).pcm == expected) << "order " << order;
  }
}

TEST(RealFiles, APipedFileTakesItsDurationFromItsLastFrame) {
  // ffmpeg cannot go back in a pipe to fill in the sample total, so it stays 0.
  const Decoded piped(read_file(made("piped.flac", "ffmpeg -i " + noise(100) + " -f flac - >$OUT")));
  EXPECT_TRUE(piped.pcm == reference_pcm(encoded(noise(100), "-8")));
  EXPECT_EQ(piped.reader.info.total_samples, 0U);
  // 100 s is 4,410,000 samples, or 957 blocks of 4608 and 144 samples more. The last block counts
  // in full: 958 * 4608 / 44100 is about 100.101 s, in units of 100 ns. int64_t keeps the product
  // from overflowing.
  EXPECT_EQ(piped.reader.info.duration, int64_t{958} * 4608 * 10'000'000 / 44100);
}

TEST(RealFiles, ATrailingTagCostsNeitherTheLastFrameNorSeeking) {
  const std::string path = encoded(music());
  for (const size_t tag_size : {128, 8000, 100'000}) {
    Decoded tagged(with_trailing_tag(read_file(path), tag_size));
    EXPECT_TRUE(tagged.pcm == reference_pcm(path)) << tag_size;
    // Two seconds into a three-second file, with 0.2 s allowed either way.
    EXPECT_NEAR(tagged.reader.seek(20'000'000), 20'000'000, 2'000'000);
  }
}

TEST(TestBench, DecodesToTheStatedChecksum) {
  REQUIRE_VECTORS();
  const std::pair<std::string, int> cases[] = {
      {"subset-05", 1216}, {"subset-12", 48}, {"subset-14", 426}, {"subset-16", 51},    {"subset-17", 204},
      {"subset-19", 87},   {"subset-22", 54}, {"subset-23", 84},  {"subset-41", 88},    {"subset-45", 83},
      {"subset-46", 70},   {"subset-47", 57}, {"subset-58", 54},  {"subset-59", 55},    {"subset-60", 56},
      {"subset-61", 56},   {"subset-63", 56}, {"subset-64", 46},  {"uncommon-07", 127}, {"uncommon-08", 8},
      {"uncommon-09", 4},  {"faulty-01", 7},  {"faulty-05", 27},  {"id3v2-prefix", 5}};
  for (const auto& [name, frames] : cases) {
    const Decoded decoded(vector(name), name == "uncommon-07");
    EXPECT_EQ(decoded.frames, frames) << name;
    const ByteVector header = decoded.reader.stream_header();
    const std::string digest = output_of("md5sum " + saved("decoded.pcm", decoded.pcm));
    // Byte i of the MD5 is hex digits 2i and 2i + 1 of the digest and header byte 26 + i, after
    // "fLaC", a 4-byte block header and 18 bytes of STREAMINFO. For i = 1 that is digits 2 and 3
    // against byte 27.
    for (size_t i = 0; i < 16; ++i)
      ASSERT_EQ(std::stoi(digest.substr(2 * i, 2), nullptr, 16), header[26 + i]) << name;
  }
}

TEST(TestBench, OddFilesGiveWhatTheyCan) {
  REQUIRE_VECTORS();
  // Samples per channel: 4000 bytes of 16-bit stereo give 4000 / 2 / 2 = 1000.
  const auto samples = [](const Decoded& decoded) {
    return decoded.pcm.size() / decoded.reader.info.channels / (decoded.reader.info.bits / 8);
  };
  EXPECT_EQ(samples(Decoded(vector("faulty-07"))), 106'031U);
  EXPECT_EQ(samples(Decoded(vector("faulty-10"))), 119'279U);
  EXPECT_EQ(samples(Decoded(vector("faulty-11"))), 64'559U);
  const Decoded four_channels(vector("subset-39"));
  EXPECT_EQ(std::pair(four_channels.frames, four_channels.pcm.size()), std::pair(62, size_t{0}));
  EXPECT_EQ(Decoded(vector("uncommon-07")).failures, 127);
  EXPECT_GT(Decoded(vector("uncommon-02")).reader.too_long, 0);
  EXPECT_GT(Decoded(vector("faulty-02")).reader.too_long, 0);

  Reader large_frames(vector("uncommon-08"));
  // One frame still fits and seven do not, which makes up the eight listed for this file above.
  large_frames.buffer.resize(65'535);
  EXPECT_EQ(large_frames.rest().size(), 1U);
  EXPECT_EQ(large_frames.too_long, 7);
}

TEST(TestBench, IsDescribedOrRefused) {
  REQUIRE_VECTORS();
  EXPECT_EQ(Reader(vector("subset-45")).info.duration, 70'826'666);
  EXPECT_EQ(Reader(vector("faulty-05")).info.duration / 100'000, 166);
  EXPECT_EQ(Reader(vector("subset-46")).info.max_frame_size, 131'072);
  EXPECT_EQ(Reader(vector("subset-47")).info.tags, nullptr);
  EXPECT_EQ(Reader(vector("subset-58")).info.tags->pictures[0].kind, ZCMN_PICTURE_GIF);
  EXPECT_EQ(Reader(vector("subset-59")).info.tags->pictures[0].kind, ZCMN_PICTURE_OTHER);
  EXPECT_EQ(Reader(vector("subset-24")).result, ZFLACFD_VARIABLE_BLOCK_SIZE);
  EXPECT_EQ(Reader(vector("uncommon-10")).result, ZFLACFD_NOT_FLAC);
  EXPECT_EQ(Reader(vector("faulty-06")).result, ZFLACFD_MALFORMED);
  EXPECT_EQ(Reader(vector("faulty-08")).result, ZFLACFD_MALFORMED);
}

// Returns the most bytes that one seek read.
int64_t expect_seeks_to_every_frame(Bytes file) {
  Reader reader(file);
  const std::vector<Frame> frames = reader.rest();
  int64_t most_read = 0;
  for (auto wanted = frames.begin(); wanted != frames.end(); ++wanted) {
    // Cleared here and read before next(), so the count covers the seek alone.
    reader.file.bytes_read = 0;
    const auto found =
        std::ranges::find(frames, reader.seek((wanted->start + wanted->end) / 2), &Frame::start);
    most_read = std::max<int64_t>(most_read, reader.file.bytes_read);
    // When no start matches, found is end(), only one step past the last frame, so the next check
    // has to rule that out itself.
    EXPECT_LE(std::abs(found - wanted), 1) << "frame " << wanted - frames.begin();
    EXPECT_TRUE(found != frames.end() && reader.next() == *found) << "frame " << wanted - frames.begin();
  }
  EXPECT_EQ(reader.seek(0), 0);
  EXPECT_EQ(reader.seek(INT64_MAX), frames.back().start);
  return most_read;
}

// Silence packs into very few bytes, so byte position is a poor guide to time here.
TEST(Seek, LandsWithinOneFrameDespiteSilentGaps) {
  const std::string gaps =
      made("gaps.wav",
           "ffmpeg -i " + noise(100) + " -af \"volume=0:enable='between(t,20,45)+between(t,70,74)'\" $OUT");
  const ByteVector file = read_file(encoded(gaps));
  EXPECT_LT(expect_seeks_to_every_frame(file), std::ssize(file) / 10);
}

TEST(Seek, LandsWithinOneFrameInAFileThatWasCut) {
  ByteVector file = read_file(encoded(music()));
  file.resize(file.size() / 2);
  expect_seeks_to_every_frame(file);
}

TEST(Seek, EndsOnTheTestBench) {
  REQUIRE_VECTORS();
  for (const std::string name : {"subset-39", "subset-60", "subset-46"})
    expect_seeks_to_every_frame(vector(name));
  Reader reader(vector("faulty-02"));
  for (int64_t target = 0; target < reader.info.duration; target += 500'000) {
    // Not a time that a good seek reaches, so a call that stores nothing shows up as a mismatch.
    int64_t start = -1;
    const int64_t reached = reader.seek(target);
    zflacfd_get_frm(reader.handle.get(), nullptr, 0, nullptr, &start, nullptr);
    EXPECT_EQ(start, reached);
  }
}

}  // namespace
}  // namespace vemo::test
