// Versions 1 and 2 against ffmpeg's decoder.
#include <cmath>
#include <complex>
#include <numbers>

#include "wma/decoding.h"

namespace vemo::test {
namespace {

// How close the two must be. Streams with noise cannot agree sample by sample.
struct Agreement {
  // The largest difference allowed between two samples, used only while snr_db is 0.
  int peak = 0;
  // Any value but 0 selects the looser comparison, by signal-to-noise ratio and power.
  double snr_db = 0;
  double power_db = 0.1;  // of windows of 1.2 s
  bool in_bands = true;   // ... and of sixteen equal bands, within 2 dB
};

// The power in sixteen equal bands of the first channel, from up to 60 Hann-windowed stretches.
std::array<double, 16> band_powers_db(SampleSpan samples, int channels) {
  constexpr int size = 128;
  const auto angle = [](double turns) { return 2 * std::numbers::pi * turns; };
  std::array<std::complex<float>, size> roots;
  // The roots serve twice: as the factors of the Fourier sum, and through their real part as the
  // window, since 1 - cos(2 pi n / 128) is twice the Hann window.
  for (int n = 0; n < size; ++n) roots[n] = std::polar(1.0, angle(1.0 * n / size));
  std::array<double, 16> powers{};
  const size_t length = samples.size() / channels;
  // Long signals are sampled at 60 evenly spaced places, and short ones stretch after stretch
  // without overlap.
  for (size_t start = 0; start + size <= length; start += std::max<size_t>(size, length / 60)) {
    for (int k = 0; k < size / 2; ++k) {
      std::complex<float> sum;
      for (int n = 0; n < size; ++n) {
        // The powers of the root repeat after 128, so the index wraps: k = 63 and n = 127 give
        // 8001, which is root 65.
        sum += roots[k * n % size] *
               (static_cast<float>(samples[(start + n) * channels]) * (1 - roots[n].real()));
      }
      // Four bins make a band, so the 64 bins below half the rate fill sixteen. The added constant
      // keeps the logarithm finite for a silent stretch.
      powers[k / 4] += std::norm(sum) + size;
    }
  }
  for (double& power : powers) power = 10 * std::log10(power);
  return powers;
}

// Leaves out the last two frames, where ffmpeg ends on half an overlap.
void expect_agreement(const DecodedWma& decoded, const Samples& reference, int offset, int frame_size,
                      const Agreement& agreement) {
  ASSERT_EQ(decoded.result, ZWMAD_OK);
  EXPECT_EQ(decoded.log, "");
  ASSERT_EQ(decoded.samples.size(), reference.size());
  // Counted over all channels, as the buffers are interleaved. The two frames left out are also
  // what `offset` may use up: a larger offset would take the slice of our samples past its end.
  const size_t count = reference.size() - 2 * frame_size * decoded.channels;
  // Our output is `offset` samples per channel later than the reference, so that many are skipped
  // in ours alone.
  const SampleSpan ours = SampleSpan(decoded.samples).subspan(offset * decoded.channels, count);
  const SampleSpan theirs = SampleSpan(reference).first(count);
  const Difference error = difference(ours, theirs);
  // Without a ratio to reach, the peak alone decides, and the power checks below do not apply.
  if (agreement.snr_db == 0) {
    EXPECT_LE(error.peak, agreement.peak);
    return;
  }
  EXPECT_GE(error.snr_db, agreement.snr_db);
  // At 44100 Hz in stereo a window is 44100 * 6 / 5 * 2 = 105840 samples. A shorter file is one
  // window.
  const size_t window = std::min<size_t>(decoded.sample_rate * 6 / 5 * decoded.channels, count);
  EXPECT_LE(worst_power_difference_db(ours, theirs, window), agreement.power_db);
  if (!agreement.in_bands) return;
  const auto our_bands = band_powers_db(ours, decoded.channels);
  const auto their_bands = band_powers_db(theirs, decoded.channels);
  for (size_t band = 0; band < our_bands.size(); ++band)
    EXPECT_NEAR(our_bands[band], their_bands[band], 2) << band;
}

// The seeds are fixed, so the noise is the same at each run, and they differ between the two
// channels, so that left and right are not copies of each other.
std::string encoded_noise(const std::string& options) {
  const std::string source =
      made("pink.wav",
           "ffmpeg -filter_complex 'anoisesrc=d=10:c=pink:r=44100:a=0.5:seed=1[a];"
           "anoisesrc=d=10:c=pink:r=44100:a=0.5:seed=2[b];[a][b]amerge' -c:a pcm_s16le $OUT");
  return made("pink.wma", "ffmpeg -i " + source + " " + options + " $OUT");
}

TEST(Standard, DecodesWhatFfmpegEncodes) {
  const struct {
    const char* options;
    int frame_size;
    Agreement agreement;
  } cases[] = {
      {"-c:a wmav2 -b:a 128k", 2048, {.peak = 1}},
      {"-c:a wmav2 -b:a 48k", 2048, {.peak = 1}},
      {"-c:a wmav2 -b:a 32k -ar 22050 -ac 1", 1024, {.peak = 1}},
      {"-c:a wmav2 -b:a 32k", 2048, {.snr_db = 21}},
      {"-c:a wmav2 -b:a 24k -ar 16000 -ac 1", 512, {.snr_db = 29}},
      {"-c:a wmav1 -b:a 128k", 2048, {.peak = 2}},
      {"-c:a wmav1 -b:a 32k -ar 24000 -ac 1", 1024, {.snr_db = 27}},
  };
  for (const auto& [options, frame_size, agreement] : cases) {
    SCOPED_TRACE(options);
    const std::string path = encoded_noise(options);
    // The frame size is passed as the offset too: for these files our output starts one frame
    // later than the reference.
    expect_agreement(decode_wma(read_wma(path)), ffmpeg_pcm(path), frame_size, frame_size, agreement);
  }
}

struct RealFile {
  const char* name;
  // The full length per channel, including the frames that the comparison leaves out: 184320 is 90
  // frames of 2048.
  size_t samples;
  int frame_size;
  // In samples per channel, zero or one frame in the table below.
  int offset;
  Agreement agreement;
  const char* stream = nullptr;  // of several, as ffmpeg numbers them

  // When a stream is named, it is copied unchanged into a file of its own, so both decoders read
  // the same single stream.
  std::string path() const {
    const std::string whole = vector_path(std::string("wma/") + name);
    return stream ? made("one-stream.wma", "ffmpeg -i " + whole + " -map " + stream + " -c copy $OUT")
                  : whole;
  }
};

const RealFile real_files[] = {
    {"v2-44k-stereo-96k.wma", 184320, 2048, 0, {.peak = 1}},
    {"v2-44k-stereo-vbr-177k.wma", 221184, 2048, 0, {.peak = 1}},
    {"v2-44k-stereo-48k.wma", 45056, 2048, 0, {.peak = 6}},
    {"v2-22k-stereo-32k.wma", 22528, 1024, 0, {.peak = 1}},
    {"v2-32k-stereo-32k-noise.wmv", 32768, 2048, 0, {.snr_db = 48}},
    {"v2-32k-stereo-32k-long.wma", 7022592, 2048, 0, {.snr_db = 30}},
    {"v2-16k-mono-10k-lpc.wma", 16384, 512, 0, {.snr_db = 24, .in_bands = false}, "0:a:0"},
    {"v2-16k-mono-10k-lpc.wma", 8192, 512, 0, {.snr_db = 15, .power_db = 0.3, .in_bands = false}, "0:a:1"},
    {"v1-22k-mono-20k-lpc-long.asf", 5313536, 1024, 1024, {.snr_db = 27}},
    {"v2-8k-mono-one-byte-packets.asf", 217088, 512, 512, {.peak = 0}},
};

TEST(Standard, DecodesOtherEncodersFiles) {
  REQUIRE_VECTORS();
  for (const RealFile& file : real_files) {
    SCOPED_TRACE(file.name);
    const std::string path = file.path();
    const DecodedWma decoded = decode_wma(read_wma(path));
    EXPECT_EQ(decoded.frames(), file.samples);
    // The first audio stream is the right one even for the row that names 0:a:1, because path()
    // has already put that stream alone in a file.
    expect_agreement(decoded, ffmpeg_pcm(path, 16, "-map 0:a:0"), file.offset, file.frame_size,
                     file.agreement);
  }
}

TEST(Standard, ResumesWhereverTheInputIsCut) {
  REQUIRE_VECTORS();
  for (const RealFile& file : real_files) {
    SCOPED_TRACE(file.name);
    WmaStream stream = read_wma(file.path());
    // Bounds the work by bytes, not packets: payloads of 1000 bytes leave 12 of them, and payloads
    // of one byte leave 10002. At least two remain if the file has them, and the minimum keeps
    // resize from adding empty ones.
    stream.payloads.resize(std::min<size_t>(stream.payloads.size(), 2 + 10000 / stream.payloads[0].size()));
    expect_same_in_pieces(stream);
  }
  expect_same_in_pieces(read_wma(encoded_noise("-c:a wmav1 -b:a 128k -t 0.5")));
}

TEST(Standard, AStartInMidStreamGivesTheTailOfTheWhole) {
  REQUIRE_VECTORS();
  for (const std::string& path :
       {encoded_noise("-c:a wmav2 -b:a 128k -t 1"), vector_path("wma/v2-44k-stereo-96k.wma")}) {
    const WmaStream stream = read_wma(path);
    // One decoder serves for the whole stream, the partial packet and the tail, so state that
    // survives the reset would show in the tail.
    const WmaDecoder decoder(zwmad_create(&stream.descriptor, nullptr));
    const Samples whole = decode_wma(decoder.get(), stream.payloads).samples;
    // The reset also has to forget half a packet.
    decode_wma(decoder.get(), {{ByteVector(stream.payloads[1].begin(), stream.payloads[1].begin() + 100)}});
    ASSERT_EQ(zwmad_reset(decoder.get()), ZWMAD_OK);
    const Samples tail = decode_wma(decoder.get(), std::span(stream.payloads).subspan(5)).samples;
    // Keeps the comparison below from passing on an empty or very short tail.
    ASSERT_GT(tail.size(), whole.size() / 2);
    // The two are aligned at their ends, because the sample at which output starts again is not
    // fixed here.
    EXPECT_TRUE(std::ranges::equal(tail, std::span(whole).last(tail.size()))) << path;
  }
}

TEST(Standard, RecoversFromALostPacketAndFromACorruptOne) {
  REQUIRE_VECTORS();
  const WmaStream stream = read_wma(vector_path("wma/v2-44k-stereo-96k.wma"));
  const Samples whole = decode_wma(stream).samples;
  // An average over the file, counted over all channels.
  const size_t per_packet = whole.size() / stream.payloads.size();
  WmaStream lost = stream;
  lost.payloads.erase(lost.payloads.begin() + 4);
  WmaStream corrupt = stream;
  // The first 1000 bytes stay intact, so the damage begins inside the packet. The payload has to
  // be longer than that.
  std::fill(corrupt.payloads[4].begin() + 1000, corrupt.payloads[4].end(), 0x6D);
  for (const WmaStream& damaged : {lost, corrupt}) {
    const DecodedWma decoded = decode_wma(damaged);
    EXPECT_EQ(decoded.result, ZWMAD_OK);
    EXPECT_LT(decoded.samples.size(), whole.size());
    // Losing or damaging one packet may cost less than two packets' worth of samples.
    ASSERT_GT(decoded.samples.size(), whole.size() - 2 * per_packet);
    // Packet 4, counted from 0, is the damaged one and packet 5 is left for recovery. From packet
    // 6 on the output must equal that of the undamaged stream.
    const size_t tail = whole.size() - 6 * per_packet;
    EXPECT_TRUE(std::ranges::equal(std::span(decoded.samples).last(tail), std::span(whole).last(tail)));
  }
}

}  // namespace
}  // namespace vemo::test
