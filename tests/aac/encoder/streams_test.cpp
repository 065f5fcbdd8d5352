// The encoder through its public interface, with ffmpeg as the listener.
#include <cmath>
#include <numbers>
#include <random>

#include "aac/bands.h"
#include "common/bit_reader.h"
#include "support/aac_encoding.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

Samples music(int track, int seconds, const zaace_cfg& config) {
  return ffmpeg_pcm(song(track), 16,
                    "-t " + std::to_string(seconds) + " -ar " + std::to_string(config.sample_rate) + " -ac " +
                        std::to_string(config.channels));
}

Samples tone(int count, double cycles_per_sample, double amplitude) {
  Samples samples(count);
  for (int i = 0; i < count; ++i) {
    samples[i] = std::lround(amplitude * std::sin(2 * std::numbers::pi * cycles_per_sample * i));
  }
  return samples;
}

// The first channel's window sequences, as letters: long, start (<), short, stop (>).
std::string windows_of(const Blocks& blocks, int channels) {
  std::string letters;
  // The window sequence follows the element's id and tag (7 bits), the gain (8) and a reserved
  // bit, so it is at bit 16 in mono. A pair without a common window has the flag for that as well,
  // which makes 17.
  for (const ByteVector& block : blocks) letters += "L<S>"[BitCursor(block, 15 + channels).read(2)];
  return letters;
}

// Checks what must hold for any stream, and gives ffmpeg's decoding without the delay.
Samples listen(const Blocks& blocks, const zaace_cfg& config) {
  // 768 bytes are 6,144 bits, the most that AAC allows for a channel.
  for (const ByteVector& block : blocks) EXPECT_LE(std::ssize(block), 768 * config.channels);
  const std::string windows = windows_of(blocks, config.channels);
  // Going from long to short takes a start window and going back a stop window. A stop may be
  // followed directly by a start, so that pair is not in the list.
  for (const char* illegal : {"LS", "L>", "<L", "<<", "<>", "SL", "S<", ">S", ">>"}) {
    EXPECT_EQ(windows.find(illegal), std::string::npos) << illegal;
  }
  const std::string stream = saved("encoded.aac", as_adts(blocks, config.sample_rate, config.channels));
  // The options make ffmpeg give up at a damaged block, where it could otherwise hide the damage.
  Samples heard = read_pcm(
      made("heard.pcm", "ffmpeg -xerror -err_detect explode -f aac -i " + stream + " -f s16le $OUT"));
  EXPECT_EQ(heard.size(), blocks.size() * ZAACE_FRAME_SAMPLES * config.channels);
  // Without the delay, sample i of the result belongs to sample i of the source, on which the
  // comparisons of the callers rely.
  heard.erase(heard.begin(), heard.begin() + ZAACE_DELAY_SAMPLES * config.channels);
  return heard;
}

double bit_rate_of(const Blocks& blocks, const zaace_cfg& config) {
  size_t bytes = 0;
  for (const ByteVector& block : blocks) bytes += block.size();
  return 8.0 * bytes * config.sample_rate / (ZAACE_FRAME_SAMPLES * blocks.size());
}

struct Quality {
  zaace_cfg config;
  int track;
  double snr_db;  // that a floating-point model of the encoder reaches
};

class EncoderQuality : public testing::TestWithParam<Quality> {};

TEST_P(EncoderQuality, IsThatOfTheModel) {
  const auto& [config, track, snr_db] = GetParam();
  const Samples source = music(track, 30, config);
  const Blocks blocks = encode_aac(config, source);
  const Samples heard = listen(blocks, config);
  // The decoded signal may run on past the source, so the power below is taken over the source's
  // length, and this check keeps that span in range.
  ASSERT_GE(heard.size(), source.size());
  EXPECT_NEAR(difference(heard, source).snr_db, snr_db, 1);
  EXPECT_NEAR(power_db(SampleSpan(heard).first(source.size())), power_db(source), 0.3);
  EXPECT_GE(bit_rate_of(blocks, config), 0.94 * config.bit_rate);
  EXPECT_LE(bit_rate_of(blocks, config), 1.03 * config.bit_rate);
}

constexpr Quality qualities[] = {{{128000, 44100, 2}, 1, 16.8}, {{128000, 44100, 2}, 16, 32.8},
                                 {{64000, 44100, 2}, 1, 12.1},  {{64000, 44100, 2}, 16, 21.5},
                                 {{320000, 48000, 2}, 1, 32.7}, {{320000, 48000, 2}, 16, 51.8},
                                 {{16000, 8000, 1}, 1, 18.4},   {{16000, 8000, 1}, 16, 20.6}};
INSTANTIATE_TEST_SUITE_P(Songs, EncoderQuality, testing::ValuesIn(qualities));

TEST(Encoder, KeepsAToneCleanAtEveryRate) {
  for (const int32_t rate : aac::sample_rates) {
    const zaace_cfg config = {128000, rate, 1};
    const Samples source = tone(20 * ZAACE_FRAME_SAMPLES, 1000.0 / rate, 16384);
    const Samples heard = listen(encode_aac(config, source), config);
    // Takes 10,000 samples from 6,000 on, away from the onset and the end of the tone, where the
    // signal is not steady.
    const auto steady = [](SampleSpan samples) { return samples.subspan(6000, 10000); };
    EXPECT_GT(difference(steady(heard), steady(source)).snr_db, 60) << rate;
  }
}

TEST(Encoder, ExtremeRatesAndSignalsGiveLegalBlocks) {
  std::mt19937 random(1);
  for (const zaace_cfg& config : {zaace_cfg{288000, 48000, 1},
                                  {320000, 48000, 1},
                                  {320000, 8000, 2},
                                  {1, 44100, 2},
                                  {2000, 96000, 1}}) {
    SCOPED_TRACE(config.bit_rate);
    Samples source = music(1, 3, config);
    // The fixed seed gives the same noise in each run, and the cast keeps the low 16 bits, so the
    // whole range of a sample occurs.
    for (int i = 0; i < 10000; ++i) source.push_back(static_cast<int16_t>(random()));
    for (const int period : {1, 16, 1024, 4096}) {
      // Square waves between the extremes. The period counts interleaved values, so in stereo a
      // period of 1 holds one channel at -32768 and the other at 32767.
      for (int i = 0; i < 8192; ++i) source.push_back(i / period % 2 ? 32767 : -32768);
    }
    const Samples heard = listen(encode_aac(config, source), config);
    // At 1 and 2,000 bit/s there is no room for the signal, so those streams only have to pass the
    // checks in listen.
    if (config.bit_rate > 100000) {
      EXPECT_GT(difference(heard, source).snr_db, 10);
    }
  }
}

// Both pairs have passbands above the Nyquist frequency, so the lowered rate is all that could differ.
TEST(Encoder, LowersABitRateToWhatTheSampleRateCarries) {
  // A block holds at most 6,144 bits per channel for 1,024 samples: 6,144 * 48,000 / 1,024 =
  // 288,000 bit/s in mono, and 2 * 6,144 * 8,000 / 1,024 = 96,000 in stereo.
  for (const auto& [asked, carried] : {std::pair{zaace_cfg{320000, 48000, 1}, zaace_cfg{288000, 48000, 1}},
                                       {zaace_cfg{320000, 8000, 2}, zaace_cfg{96000, 8000, 2}}}) {
    const Samples source = music(1, 2, asked);
    EXPECT_EQ(encode_aac(asked, source), encode_aac(carried, source)) << asked.sample_rate;
  }
}

TEST(Encoder, SwitchesWindowsAroundAttacks) {
  const auto windows = [](int channels, int32_t height, std::initializer_list<int> frames) {
    Samples source(6 * ZAACE_FRAME_SAMPLES * channels);
    // The index picks the last channel of the frame's first sample, which is the right one in
    // stereo. As windows_of reads the first channel, the stereo case shows that both channels
    // switch together.
    for (const int frame : frames) source[(frame * ZAACE_FRAME_SAMPLES + 1) * channels - 1] = height;
    return windows_of(encode_aac({64000, 44100, channels}, source), channels);
  };
  EXPECT_EQ(windows(1, 20000, {2}), "LL<S>LLL");
  EXPECT_EQ(windows(2, 20000, {2}), "LL<S>LLL");  // in the right channel alone
  EXPECT_EQ(windows(1, 20000, {2, 3}), "LL<SS>LL");
  // The block between the two attacks would have to be a stop and a start window at once, so it
  // stays short.
  EXPECT_EQ(windows(1, 20000, {2, 4}), "LL<SSS>L");
  EXPECT_EQ(windows(1, 80, {2}), "LLLLLLLL");
}

// A mono block's max_sfb and the codebook of its last section.
std::pair<int, int> top_band_of(const ByteVector& block) {
  BitCursor bits(block, 16);
  const bool is_short = bits.read(2) == 2;
  bits.skip(1);  // window_shape
  const int max_sfb = static_cast<int>(bits.read(is_short ? 4 : 6));
  bits.skip(is_short ? 7 : 1);
  const int length_bits = is_short ? 3 : 5;
  const int escape = (1 << length_bits) - 1;
  int book = -1;
  // Counting ends at max_sfb, so of a short block only the first window group is read. Running out
  // of bits ends the loop too, and without any bands the codebook stays at -1.
  for (int bands = 0; bands < max_sfb && !bits.overrun();) {
    book = static_cast<int>(bits.read(4));
    // A length of all ones means that another field adds to it: 49 bands in a long block come as
    // 31 + 18. Starting from escape makes the loop read at least one field.
    for (int length = escape; length == escape; bands += length)
      length = static_cast<int>(bits.read(length_bits));
  }
  return {max_sfb, book};
}

// A click reaches every line below the passband's edge, which at 64 kbit/s is line 674, in band 41, of long
// blocks and line 84, in band 11, of short ones. The second click is too soft to switch windows.
TEST(Encoder, DropsTheBandsAboveTheLastCodedOneFromLongBlocksOnly) {
  Samples source(8 * ZAACE_FRAME_SAMPLES);
  source[2 * ZAACE_FRAME_SAMPLES] = 20000;
  source[5 * ZAACE_FRAME_SAMPLES] = 80;
  const Blocks blocks = encode_aac({64000, 44100, 1}, source);
  // As an ASSERT this also makes sure that there are ten blocks before they are indexed up to 9.
  ASSERT_EQ(windows_of(blocks, 1), "LL<S>LLLLL");
  for (const size_t silent : {0, 1, 2, 4, 5, 9}) EXPECT_EQ(top_band_of(blocks[silent]), std::pair(49, 0));
  EXPECT_EQ(top_band_of(blocks[3]), std::pair(14, 0));
  for (const size_t clicked : {6, 7}) {
    const auto [max_sfb, book] = top_band_of(blocks[clicked]);
    // Band 41 is the last one the click can reach, which leaves 42 bands at most. A last codebook
    // other than 0 shows that the empty bands above were dropped.
    EXPECT_LE(max_sfb, 42);
    EXPECT_GT(max_sfb, 0);
    EXPECT_NE(book, 0);
  }
}

TEST(Encoder, StartsWithASilentBlock) {
  const Samples silence(2 * ZAACE_FRAME_SAMPLES, 0);
  // After 16 zero bits come window sequence 0, shape 0, max_sfb 49, a zero flag and codebook 0
  // with the lengths 31 and 18. Three more zero flags, the end element 111 and two bits of padding
  // complete the six bytes.
  EXPECT_EQ(encode_aac({64000, 44100, 1}, silence)[0], (ByteVector{0x00, 0x00, 0x18, 0x83, 0xF2, 0x1C}));
  EXPECT_EQ(encode_aac({128000, 44100, 2}, silence)[0],
            (ByteVector{0x20, 0x00, 0x0C, 0x41, 0xF9, 0x00, 0x00, 0xC4, 0x1F, 0x90, 0xE0}));
}

TEST(Encoder, ReportsABlockThatDoesNotFit) {
  const zaace_cfg config = {64000, 44100, 1};
  const AacEncoder encoder(zaace_create(&config, nullptr));
  int16_t silence[ZAACE_FRAME_SAMPLES] = {};
  const zcmn_pcm_buf pcm = {.data = {silence}};
  zaace_stat status = {0, 0, 41};
  // The silent mono block takes 6 bytes, so 5 is one too few. The frame count may go from 41 to 42
  // only along with a block, and the same encoder has to go on working after the refused calls.
  for (const size_t capacity : {0, 5, 6}) {
    const ByteVector room(capacity);
    const zcmn_bs_buf output = input_of(room);
    const bool fits = capacity == 6;
    EXPECT_EQ(zaace_encode(encoder.get(), &pcm, &output, &status), fits ? ZAACE_OK : ZAACE_BAD_ARGUMENT);
    EXPECT_EQ(status.has_block, fits);
    EXPECT_EQ(status.bytes_written, fits ? 6U : 0U);
    EXPECT_EQ(status.frame_count, fits ? 42U : 41U);
  }
}

TEST(Encoder, FailsCleanlyAtCreation) {
  // Being declared first, this is destroyed last, after the encoders made below.
  const LeakCheck leaks;
  int32_t error = 0;
  // Each row breaks a single limit. 320,001 bit/s is just above the 320,000 that other tests use,
  // and 0 just below the 1 that is accepted there.
  for (const zaace_cfg& config : {zaace_cfg{64000, 32000, 3},
                                  {64000, 32000, 0},
                                  {64000, 50000, 2},
                                  {320001, 48000, 2},
                                  {0, 48000, 2},
                                  {-1, 48000, 2}}) {
    EXPECT_EQ(zaace_create(&config, &error), nullptr);
    EXPECT_EQ(error, ZAACE_BAD_ARGUMENT);
  }
  const int allocations = fail_each_allocation([&] {
    const zaace_cfg config = {128000, 44100, 2};
    const AacEncoder encoder(zaace_create(&config, &error));
    EXPECT_EQ(error, encoder ? ZAACE_OK : ZAACE_NO_MEMORY);
  });
  // Without a single allocation the checks above would have proved nothing about running out of
  // memory.
  EXPECT_GT(allocations, 0);
  zaace_delete(nullptr);
}

}  // namespace
}  // namespace vemo::test
