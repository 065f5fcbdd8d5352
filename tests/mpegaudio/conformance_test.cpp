// The decoder against the compliance streams and against ffmpeg.

#include <random>

#include "common/mpeg_header.h"
#include "decoding.h"
#include "support/byte_builder.h"

namespace vemo::test {
namespace {

// Uses EXPECT, so a stream that misses a limit does not keep the caller from trying the next one.
void expect_close(SampleSpan decoded, SampleSpan reference, int peak, double rms) {
  const Difference error = difference(decoded, reference);
  EXPECT_LE(error.peak, peak);
  EXPECT_LE(error.rms, rms);
}

// Starts from a fresh decoder, so nothing of an earlier stream is left in its filters. The limits
// are twice those used for the compliance references. A difference in length is reported, but the
// samples are compared all the same.
void expect_same_as_ffmpeg(const std::string& path) {
  const Samples decoded = Mp3Decoder().decode_all(frames_of(path));
  const Samples reference = ffmpeg_pcm(path);
  EXPECT_EQ(decoded.size(), reference.size());
  expect_close(decoded, reference, 2, 0.6);
}

TEST(Conformance, ComplianceStreamsMatchTheirReferences) {
  REQUIRE_VECTORS();
  const struct {
    std::string file;
    size_t frames;
    size_t samples;
    size_t compared;  // 0 without a reference
  } streams[] = {
      {"l1-fl1.mp1", 49, 37632, 37632},
      {"l1-fl4.mp1", 49, 18816, 18816},
      {"l1-fl5.mp1", 49, 37632, 37632},
      {"l1-fl7.mp1", 63, 48384, 48384},
      {"l1-fl8.mp1", 49, 37632, 37632},
      {"l2-fl10.mp2", 49, 112896, 112896},
      {"l2-fl12.mp2", 49, 112896, 112896},
      {"l2-fl13.mp2", 49, 56448, 56448},
      {"l2-fl14.mp2", 16, 36864, 36864},
      {"l2-mpeg2-test32.mp2", 63, 145152, 145152},
      {"l3-compl.mp3", 216, 248832, 248832},
      {"l3-he_32khz.mp3", 150, 172800, 171648},
      {"l3-he_mode.mp3", 128, 262656, 262656},
      {"l3-hecommon.mp3", 30, 69120, 66816},
      {"l3-si.mp3", 118, 135936, 134784},
      {"l3-si_block.mp3", 64, 73728, 72576},
      {"l3-si_huff.mp3", 75, 86400, 85248},
      {"l3-sin1k0db.mp3", 317, 725760, 725760},
      {"l3-he_free.mp3", 0, 0, 0},
      {"l3-bad-big-values.mp3", 216, 244224, 0},
      {"l3-mpeg2-bitrate_22_all.mp3", 476, 274176, 274176},
      {"l3-mpeg2-compl24.mp3", 212, 122112, 122112},
      {"l3-mpeg2-test46.mp3", 250, 288000, 288000},
  };
  for (const auto& stream : streams) {
    SCOPED_TRACE(stream.file);
    const std::string path = vector_path("mpegaudio/" + stream.file);
    const Frames frames = frames_of(path);
    const Samples decoded = Mp3Decoder().decode_all(frames);
    EXPECT_EQ(frames.size(), stream.frames);
    EXPECT_EQ(decoded.size(), stream.samples);
    // Must come before the reference is read, as these streams are checked for their counts alone.
    if (stream.compared == 0) continue;
    // Replaces the last three characters of the name, so the extensions in the table must have
    // three letters: l1-fl1.mp1 becomes l1-fl1.pcm.
    const Samples reference = read_pcm(path.substr(0, path.size() - 3) + "pcm");
    // A reference may be longer than the part compared, but not shorter, or the span below would
    // reach beyond its end. This assertion ends the whole test, not just this stream.
    ASSERT_GE(reference.size(), stream.compared);
    expect_close(decoded, SampleSpan(reference).first(stream.compared), 1, 0.3);
  }
}

TEST(Conformance, OtherEncodersStreamsMatchFfmpeg) {
  REQUIRE_VECTORS();
  for (const std::string file : {"l1-mpeg2-22khz.mp1", "l3-mpeg25-11khz.mp3", "l3-count1-cut.mp3"}) {
    SCOPED_TRACE(file);
    expect_same_as_ffmpeg(vector_path("mpegaudio/" + file));
  }
}

TEST(Conformance, LayerIIIMatchesFfmpegAtEachSampleRate) {
  // The rate has to come first in each string, as it completes the --resample option; the rest are
  // further options. With -p the MPEG-1 rates carry a CRC between the header and the side
  // information. The -t option leaves out the tag frame, which is not audio.
  for (const std::string options : {"8 -b 48", "11.025 -b 48", "12 -b 48", "16 -b 48", "22.05 -b 48",
                                    "32 -p -b 128", "44.1 -p -b 128", "48 -p -b 128"}) {
    SCOPED_TRACE(options);
    expect_same_as_ffmpeg(encoded_sweep("lame.mp3", "lame --quiet -t --resample " + options + " $IN $OUT"));
  }
}

TEST(Conformance, StuffingBitsMayDecodeBeyondTheLastLine) {
  // The muxer options leave out the Xing frame and the ID3 tag, so that the file holds just the
  // encoder's own frames.
  expect_same_as_ffmpeg(encoded_sweep(
      "shine.mp3", "ffmpeg -i $IN -c:a libshine -b:a 128k -write_xing 0 -id3v2_version 0 $OUT"));
}

TEST(Conformance, LayerIIMatchesFfmpegWithEachTable) {
  for (const std::string command : {
           "twolame --quiet -p -m s -b 192 $IN $OUT",  // table a
           "ffmpeg -i $IN -ac 1 $OUT",                 // a, at a rate beyond the standard's
           "ffmpeg -i $IN -ac 1 -ar 44100 $OUT",       // b, likewise
           "twolame --quiet -m m -b 32 $IN $OUT",      // c
           "ffmpeg -i $IN -ar 32000 -b:a 64k $OUT",    // d
       }) {
    SCOPED_TRACE(command);
    expect_same_as_ffmpeg(encoded_sweep("layer2.mp2", command));
  }
}

// No encoder at hand writes intensity stereo, but a stream whose right channel is narrow can be relabelled.
// Its short windows have different bounds, and its top band has signal.
TEST(Conformance, Mpeg1IntensityStereoMatchesFfmpeg) {
  // The -m s option keeps the encoder from using joint stereo itself, so the channels are coded
  // independently and the mode bits are free to change. Without -p there is no CRC, which would
  // cover the changed byte and no longer match.
  const Frames frames = frames_of(
      made("narrow.mp3",
           "ffmpeg -f lavfi -i \"aevalsrc='0.1*(random(0)-0.5)+0.5*(random(0)-0.5)*lt(mod(t,0.25),0.01)|"
           "0.1*sin(2*PI*300*t)+0.4*sin(2*PI*3000*t)*exp(-pow((mod(t,0.25)-0.005)*600,2))':s=44100:d=3\" "
           "in.wav && "
           "lame --quiet -t -m s -b 192 --lowpass -1 in.wav $OUT"));
  // The upper four bits are the mode and its extension: 01 is joint stereo, then 01 turns on
  // intensity and 11 both intensity and MS.
  for (const uint8_t mode : {0x50, 0x70}) {  // without and with MS
    ByteVector file;
    for (ByteVector frame : frames) {
      frame[3] = mode | (frame[3] & 0x0F);
      file.insert(file.end(), frame.begin(), frame.end());
    }
    expect_same_as_ffmpeg(saved("intensity.mp3", file));
  }
}

// A mono frame of a mixed block with random scale factors, subblock gains, and lines of magnitude 1.
ByteVector mixed_block_frame(MpegHeader header, std::mt19937& random) {
  constexpr int pairs = 280;
  BitBuilder main_data;
  // A mixed block at these rates has 6 long bands and 9 short bands of three windows: 6 + 27 = 33
  // factors.
  for (int factor = 0; factor < 33; ++factor) main_data.put(random(), 2);
  // The codeword 000 is the pair (1, 1), and the two random bits are its signs. With the factors
  // this makes 66 + 280 * 5 = 1466 bits.
  for (int pair = 0; pair < pairs; ++pair) main_data.put(0b000, 3).put(random(), 2);  // table 1

  BitBuilder bits;
  // The first nine bits are main_data_begin and a private bit. The length field counts the scale
  // factors along with the pairs, so the main data must be built before this.
  bits.put(header.word, 32).put(0, 9).put(std::ssize(main_data), 12).put(pairs, 9).put(185, 8);
  // The decoder unpacks this as 202 >> 4 = 12, giving 12 / 5 = 2 and 12 % 5 = 2, and 202 % 16 =
  // 10, giving 10 >> 2 = 2 and 10 % 4 = 2.
  bits.put(((2 * 5 + 2) * 4 + 2) * 4 + 2, 9);  // two bits for the scale factors of each group
  // The mask is octal: it keeps the lowest bit of each three-bit subblock gain, so the gains are 0
  // or 1.
  bits.flag(true).put(2, 2).flag(true).put(1, 5).put(1, 5).put(random() & 0111, 9).put(0, 2);
  ByteVector bytes = bits.append(main_data).bytes();
  // Zero bytes fill the frame up to the length its header implies; otherwise the next header would
  // not be where a reader looks for it.
  bytes.resize(header.frame_bytes());
  return bytes;
}

TEST(Conformance, MixedBlocksOfTheLowerSampleRatesMatchFfmpeg) {
  // The fixed seed gives the same frames on every run.
  std::mt19937 random(1);
  for (const uint32_t header : {0xFFF390C0, 0xFFE390C0}) {  // 22.05 and 11.025 kHz
    ByteBuilder file;
    for (int frame = 0; frame < 20; ++frame) file.append(mixed_block_frame({header}, random));
    const std::string path = saved("mixed.mp3", file);
    // Two silent outputs would agree as well, so the frames must first be shown to carry signal.
    ASSERT_GT(power_db(ffmpeg_pcm(path)), 50);
    expect_same_as_ffmpeg(path);
  }
}

}  // namespace
}  // namespace vemo::test
