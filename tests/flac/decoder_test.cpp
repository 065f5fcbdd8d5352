/*
 * Feeds hand-built FLAC headers and frames to the decoder and compares status, sample counts and
 * samples with values worked out by hand or by a second, plain implementation. Inputs come from
 * the builders, and a Decoder carries its state from one decode() to the next, so a test that
 * makes several calls on one object depends on their order. The first half covers parsing,
 * refusals and cut input; the Output tests cover how channels and widths are laid out in the
 * caller's slots.
 */
#include <algorithm>
#include <random>

#include "flac/builder.h"
#include "flac/driving.h"
#include "support/pcm.h"

namespace vemo::test {
namespace {

constexpr int fixed = 8;  // plus the order
constexpr int lpc = 31;   // plus the order

Samples samples_of(const Decoder& decoder, int slot = 0) {
  Samples samples;
  // Samples lie in whole bytes, so the width is rounded up: 12 bits are read as 16 and 20 as 24.
  append_pcm(samples, decoder.output(slot), (decoder.pcm.bits + 7) / 8 * 8);
  return samples;
}

auto outcome(const Decoder& decoder) {
  const zflacd_dec_stat& status = decoder.status;
  // The order here is the order of the numbers in each expected Outcome: bytes consumed come
  // second and the running frame count third.
  return std::vector<size_t>{status.has_pcm,  status.bytes_consumed, status.frame_count, status.status,
                             status.channels, status.bits,           status.sample_rate};
}

TEST(Decoder, NeedsTheModuleInitialised) {
  int32_t error = 0;
  // This calls zflacd_create() directly because the constructor of Decoder would initialise the
  // module first.
  zflacd_delete(zflacd_create(&as_stream, &error));
  if (error == ZFLACD_OK) GTEST_SKIP() << "Another test of this process has initialised it";
  EXPECT_EQ(error, ZFLACD_NOT_INITIALISED);
  zflac_init();
  zflac_deinit();
  // Creation still succeeds after zflac_deinit(), so one zflac_init() is enough for the rest of
  // the process.
  zflacd_delete(zflacd_create(&as_stream, &error));
  EXPECT_EQ(error, ZFLACD_OK);
}

TEST(Decoder, RefusesBadConfigurationsAndArguments) {
  // The cases put 3 in the second field, 3 in the third and 1 in the fourth, each one more than
  // the Output tests use there.
  for (const zflacd_cfg config : {zflacd_cfg{1, 3, 0, 0}, {1, 0, 3, 0}, {1, 0, 0, 1}}) {
    EXPECT_EQ(Decoder(config).error, ZFLACD_UNSUPPORTED);
  }
  EXPECT_EQ(zflacd_decode(nullptr, nullptr, nullptr, nullptr), ZFLACD_BAD_HANDLE);
  EXPECT_EQ(Decoder().decode({}), ZFLACD_INVALID);
}

TEST(Decoder, ReportsWhatTheInputHeld) {
  using Outcome = std::vector<size_t>;
  // This frame has 11 bytes: 6 of header, 3 of subframe and 2 of footer.
  const ByteBuilder frame = FrameHeader().frame(constant(5));
  Decoder decoder;
  EXPECT_EQ(decoder.decode(StreamInfo().with_marker()), ZFLACD_OK);
  EXPECT_EQ(outcome(decoder), (Outcome{0, 42, 0, ZFLACD_FOUND_HEADER, 0, 0, 0}));
  EXPECT_EQ(decoder.decode(StreamInfo().with_marker(0).append(block(last_block | 1, {{0}})).append(frame)),
            ZFLACD_OK);
  // A header of 42 bytes, a block of 5 and the frame are consumed in one call. The first number
  // stays 0 although samples were written, as the next check shows.
  EXPECT_EQ(outcome(decoder),
            (Outcome{0, 47 + frame.size(), 1, ZFLACD_FOUND_HEADER_AND_FRAME, 1, 16, 48000}));
  EXPECT_EQ(samples_of(decoder), Samples(192, 5));
  // One call decodes one frame. The three bytes before the sync are skipped and counted, and the
  // second frame is left for the caller to pass again.
  EXPECT_EQ(decoder.decode(ByteBuilder().fill(3, 0xFF).append(frame).append(frame)), ZFLACD_OK);
  EXPECT_EQ(outcome(decoder), (Outcome{1, 3 + frame.size(), 2, ZFLACD_FOUND_FRAME, 1, 16, 48000}));
  // Nine zeros and an incomplete frame header are all consumed without an error, since nothing in
  // them can be told to be a frame.
  EXPECT_EQ(decoder.decode(ByteBuilder().fill(9).append(Bytes(frame).first(5))), ZFLACD_OK);
  EXPECT_EQ(outcome(decoder), (Outcome{0, 14, 2, ZFLACD_FOUND_NOTHING, 0, 0, 0}));

  ByteBuilder damaged = frame;
  // Byte 5 is the CRC-8 of the header. After a bad one nothing is consumed and the frame count
  // stays at 2.
  damaged[5] ^= 1;
  EXPECT_EQ(decoder.decode(damaged), ZFLACD_BAD_CRC);
  EXPECT_EQ(outcome(decoder), (Outcome{0, 0, 2, ZFLACD_FOUND_NOTHING, 0, 0, 0}));

  ByteBuilder both = StreamInfo().with_marker().append(frame);
  const zcmn_bs_buf input{both.data(), static_cast<uint32_t>(both.size())};
  // Without a PCM buffer the decoder stops after the stream header, so the frame behind it is
  // neither consumed nor counted.
  EXPECT_EQ(zflacd_decode(decoder.handle.get(), &input, nullptr, &decoder.status), ZFLACD_OK);
  EXPECT_EQ(outcome(decoder), (Outcome{0, 42, 2, ZFLACD_FOUND_HEADER, 0, 0, 0}));
}

TEST(Decoder, TellsParametersWithoutDecoding) {
  const auto info = [](ByteVector bytes) {
    const zcmn_bs_buf input{bytes.data(), static_cast<uint32_t>(bytes.size())};
    zflacd_params params;
    // No decoder is passed, so the parameters come from the bytes alone; the second case below is
    // a bare frame header without subframes.
    const int result = zflacd_info(nullptr, &input, &params);
    return std::vector<int64_t>{result, params.status, params.channels, params.bits, params.sample_rate};
  };
  using Info = std::vector<int64_t>;
  EXPECT_EQ(info(StreamInfo{.channels = 6, .bits = 20}.with_marker()), (Info{0, 1, 6, 20, 48000}));
  EXPECT_EQ(info(FrameHeader{.rate_code = 9, .assignment = 10, .bits_code = 6}.bytes()),
            (Info{0, 0, 2, 24, 44100}));
  EXPECT_EQ(info(ByteVector(50)), (Info{ZFLACD_NO_SYNC, 10, 0, 0, 0}));
}

TEST(FrameHeader, HasEveryBlockSizeAndRate) {
  const int sizes[] = {192, 576, 1152, 2304, 4608, 8, 259, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
  const int rates[] = {1234,  88200, 176400, 192000, 8000, 16000, 22050, 24000,
                       32000, 44100, 48000,  96000,  7000, 258,   2580};
  // The largest block has 32768 samples of 16 bits, which fill these 65536 bytes exactly.
  Decoder decoder(as_stream, 1 << 16);
  // A minimum block size unlike the maximum makes the stream variable, as the frames below are.
  // The rate of 1234 is what rate code 0 falls back on.
  decoder.decode(StreamInfo{.rate = 1234, .min_block_size = 1}.with_marker());
  for (int code = 0; code < 15; ++code) {
    FrameHeader header{.is_variable = true, .block_size_code = code + 1, .rate_code = code};
    ByteBuilder fields = ByteBuilder().u8(0xFE).fill(6, 0xBF);  // the largest sample number
    // The block size field comes before the rate field. Size code 6 adds one byte and code 7 two,
    // both holding the size less one, so 7 gives 8 samples and 258 gives 259. Rate code 12 adds a
    // byte in kHz, 13 two bytes in Hz and 14 two bytes in tens of Hz.
    if (header.block_size_code == 6 || code == 12) fields.u8(7);
    if (header.block_size_code == 7 || code > 12) fields.u16be(258);
    header.fields = fields;
    ASSERT_EQ(decoder.decode(header.frame(constant(0))), ZFLACD_OK) << code;
    EXPECT_EQ(std::pair(static_cast<int>(decoder.pcm.samples[0]), decoder.pcm.sample_rate),
              std::pair(sizes[code], rates[code]));
  }
}

TEST(Subframes, DecodeTheirCornerCases) {
  // A run of n zeros ending in a one stands for n/2 when n is even and -(n+1)/2 when it is odd. In
  // the second case 64 zeros and the 37 that lead the 38-bit 1 make 101, hence -51. Wasted bits
  // shift the value back up: -2 with three of them is -16. In the stereo cases the side channel
  // has 17 bits, and with assignment 8 the right sample is left minus side: -32768 + 65535 =
  // 32767.
  const std::pair<ByteBuilder, Samples> cases[] = {
      // Nothing but warm-up samples.
      {short_block(1).frame(subframe(lpc + 1).put(-7, 16).put(0, 9).put(0, 1).put(0, 10)), {-7}},
      // Unary codes alone, one of them longer than any register.
      {short_block(3).frame(subframe(fixed).put(0, 10).put(1, 1).put(0, 64).put(1, 38).put(1, 3)),
       {0, -51, 1}},
      // A five-bit parameter, then escapes of width 0 and 3.
      {short_block(4).frame(subframe(fixed)
                                .put(1, 2)
                                .put(2, 4)
                                .put(30, 5)
                                .put(1, 1)
                                .put(9, 30)
                                .put(31, 5)
                                .put(0, 5)
                                .put(31, 5)
                                .put(3, 5)
                                .put(-4, 3)
                                .put(0, 5)
                                .put(1, 2)),
       {-5, 0, -4, -1}},
      // Three wasted bits.
      {short_block(1).frame(BitBuilder().put(1, 8).put(1, 3).put(-2, 13)), {-16}},
      {short_block(1, 8).frame(constant(-32768).append(constant(-65535, 17))), {-32768, 32767}},
      {short_block(1, 9).frame(constant(65535, 17).append(constant(-32768))), {32767, -32768}},
      {short_block(1, 10).frame(constant(0).append(constant(-1, 17))), {0, 1}},
  };
  for (const auto& entry : cases) {
    Decoder decoder;
    EXPECT_EQ(decoder.decode(entry.first), ZFLACD_OK) << "case " << &entry - cases;
    EXPECT_EQ(samples_of(decoder), entry.second) << "case " << &entry - cases;
  }
}

TEST(Decoder, RefusesInvalidInput) {
  const auto with = [](const FrameHeader& header) { return header.frame(constant(0)); };
  // The 200 bytes behind the frame ensure that a refusal is due to the content, since input that
  // runs out gives ZFLACD_CUT_SHORT instead.
  const auto of_six = [](const BitBuilder& bits) { return short_block(6).frame(bits).fill(200, 0x55); };
  // Cases without a stream header matter too: rate code 0 and bits code 0 refer to one that never
  // came. Six samples cannot be split into four partitions, and split in two they leave 3 in each,
  // fewer than order 4 needs.
  const ByteBuilder cases[] = {
      StreamInfo{.rate = 0}.with_marker(),
      StreamInfo{.rate = 655'351}.with_marker(),
      StreamInfo().with_marker(0).append(with({})),  // the frame reads as a block of type 127
      StreamInfo().with_marker().append(with({.is_variable = true})),
      StreamInfo().with_marker().append(with({.fields = {0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}})),
      StreamInfo{.bits = 32}.with_marker().append(with({.assignment = 9, .bits_code = 0})),
      with({.rate_code = 0}),
      with({.bits_code = 0}),
      with({.fields = {0xFF}}),
      with({.fields = {0xC2, 0xC0}}),
      with({.block_size_code = 7, .fields = {0, 0xFF, 0xFF}}),
      of_six(subframe(64)),
      of_six(subframe(2)),
      of_six(subframe(16)),
      of_six(subframe(fixed + 5)),
      of_six(subframe(lpc + 7)),
      of_six(subframe(lpc + 1).put(0, 16).put(15, 4)),
      of_six(subframe(lpc + 1).put(0, 16).put(0, 4).put(-1, 5)),
      of_six(subframe(fixed).put(2, 2)),
      of_six(subframe(fixed).put(2, 6)),                 // four partitions
      of_six(subframe(fixed + 4).put(0, 64).put(1, 6)),  // a partition shorter than the order
      of_six(BitBuilder().put(1, 8).put(1, 16)),         // all bits wasted
  };
  for (const ByteBuilder& bad : cases)
    EXPECT_EQ(Decoder().decode(bad), ZFLACD_INVALID) << "case " << &bad - cases;
}

TEST(Decoder, NoticesInputThatIsCutShort) {
  // With parameter 6 the 16 bits hold two samples, -33 and 33. The third has 40 zeros before its
  // stop bit, so several of the cuts fall inside one unary code.
  const BitBuilder rice = subframe(fixed).put(0, 6).put(6, 4).put(0x4142, 16).put(0, 40).put(0x43, 7);
  for (const BitBuilder& bits : {constant(1), verbatim({1, 2, 3}), rice}) {
    const ByteBuilder frame = short_block(3).frame(bits);
    ASSERT_EQ(Decoder().decode(frame), ZFLACD_OK);
    // The frame header has 7 bytes, so the first cut takes its checksum. The last one takes the
    // final byte of the subframe; cuts within the footer are not tried.
    for (size_t size = 6; size < frame.size() - 2; ++size) {
      EXPECT_EQ(Decoder().decode({frame.begin(), frame.begin() + size}), ZFLACD_CUT_SHORT)
          << size << " bytes";
    }
  }
  // The block states two bytes of body but only one follows.
  EXPECT_EQ(Decoder().decode(StreamInfo().with_marker(0).u8(1).be(2, 3).u8(0)), ZFLACD_CUT_SHORT);
}

// --- Output ---

using Planes = std::vector<Samples>;

// What a configuration makes of a stream's channels; nothing when there is no such layout.
Planes expected_planes(Planes planes, int bits, const zflacd_cfg& config) {
  const std::vector<uint32_t> interleaved_slots = {0, 2, 6, 8, 9, 11, 15, 17, 45, 47, 53};
  const std::vector<uint32_t> planar_slots = {0, 3, 9, 15, 45, 47, 51};
  // Each layout has one number: nine per channel of the stream, three per value of
  // config.channels, and the sample bytes. Six channels kept as they are in 2 bytes give 5 * 9 + 0
  // + 2 = 47, and mixed down to two they give 53. Numbers absent from the lists have no layout,
  // such as those of three, four or five channels.
  const uint32_t slot = (planes.size() - 1) * 9 + config.channels * 3 + config.sample_bytes;
  if (std::ranges::count(config.interleaved ? interleaved_slots : planar_slots, slot) == 0) return {};
  if (config.sample_bytes == 0 && (bits < 8 || bits > 24)) return {};
  // Six interleaved channels at their own width need whole bytes, so 12 and 20 bits have no
  // output.
  if (config.interleaved && slot == 45 && bits % 8 != 0) return {};

  if (planes.size() == 6 && config.channels == 2 && (bits == 16 || bits == 24)) {
    for (const int side : {0, 1}) {
      for (size_t i = 0; i < planes[0].size(); ++i) {
        const int64_t others = int64_t{planes[2][i]} + planes[4 + side][i];
        // The factors are fractions of 2^31, about 0.501 for channels 2 and 4 or 5, and 0.708 for
        // the front. A front and a centre of 1000 with a silent surround give 1208, as the shift
        // rounds down. The factors add up to more than 1, hence the clamp. Channel 3 is left out.
        const int64_t mixed = (others * 0x40200000 + int64_t{planes[side][i]} * 0x5A990000) >> 31;
        planes[side][i] = std::clamp<int64_t>(mixed, -(1 << (bits - 1)), (1 << (bits - 1)) - 1);
      }
    }
  }
  // A mono stream gets its channel twice. Six channels lose all but the first two, which hold the
  // mix only at 16 or 24 bits.
  if (config.channels == 2) planes.resize(2, Samples(planes[0]));
  for (Samples& plane : planes) {
    // Scaling to 16 bits goes through 64 bits and rounds down: a 4-bit 7 becomes 28672, and a
    // 24-bit -1 stays -1.
    for (int32_t& sample : plane) sample = config.sample_bytes == 2 ? int64_t{sample} << 16 >> bits : sample;
  }
  return planes;
}

Planes written_planes(const Decoder& decoder) {
  const zcmn_pcm_buf& pcm = decoder.pcm;
  Planes planes;
  // The first slot without samples ends the list, so a configuration without a layout gives no
  // planes, as expected_planes() does.
  for (int slot = 0; slot < 8 && pcm.samples[slot] != 0; ++slot) {
    planes.push_back(samples_of(decoder, slot));
    EXPECT_EQ(planes.back().size(), pcm.samples[slot]);
  }
  // The slots start as zeros and are used for one decode, so any other byte past the stated length
  // was written out of bounds.
  for (int slot = 0; slot < 8; ++slot) {
    const Bytes beyond = Bytes(decoder.slots[slot]).subspan(pcm.bytes[slot]);
    EXPECT_EQ(std::ranges::count(beyond, 0), std::ssize(beyond));
  }
  if (!pcm.interleaved || planes.size() != 1) return planes;
  Planes split(pcm.channels);
  // An interleaved slot counts the samples of all channels together, so they are dealt out in
  // turn.
  for (size_t i = 0; i < planes[0].size(); ++i) split[i % pcm.channels].push_back(planes[0][i]);
  return split;
}

TEST(Output, EveryLayoutOfEveryWidth) {
  constexpr int size = 37;
  std::mt19937 random;
  for (uint32_t channels = 1; channels <= 8; ++channels) {
    for (const uint32_t bits : {4, 8, 12, 16, 20, 24, 32}) {
      Planes planes(channels, Samples(size));
      BitBuilder subframes;
      for (Samples& plane : planes) {
        // Shifting the signed number keeps its top bits, so samples cover the whole range of the
        // width, negative ones included.
        for (int32_t& sample : plane) sample = static_cast<int32_t>(random()) >> (32 - bits);
        subframes.append(verbatim(plane, bits));
      }
      const ByteBuilder input =
          StreamInfo{.block_size = size, .channels = channels, .bits = bits}.with_marker().append(
              short_block(size, channels - 1, 0).frame(subframes));
      for (uint32_t choice = 0; choice < 18; ++choice) {
        const zflacd_cfg config{choice / 9, choice / 3 % 3, choice % 3, 0};
        // The largest output, six channels of 37 samples in 3 bytes, takes 666 of the 700 bytes
        // and leaves some to check for overruns.
        Decoder decoder(config, 700);
        // Decoding succeeds even where the layout does not exist; only the output is then empty.
        ASSERT_EQ(decoder.decode(input), ZFLACD_OK);
        ASSERT_EQ(written_planes(decoder), expected_planes(planes, bits, config))
            << channels << " channels of " << bits << " bits, configuration " << choice;
      }
    }
  }
}

TEST(Output, SixChannelsAreClippedToTheirWidth) {
  // Parameter 15 is the escape code, and 18 is the width of the raw residual behind it. That lets
  // 40000 and -40000 into a 16-bit frame, beyond what its samples can hold.
  BitBuilder subframes;
  for (int c = 0; c < 6; ++c)
    subframes.append(subframe(fixed).put(15, 10).put(18, 5).put(c % 2 ? -40000 : 40000, 18));
  for (const uint32_t sample_bytes : {0, 2}) {
    Decoder decoder({1, 0, sample_bytes, 0});
    ASSERT_EQ(decoder.decode(short_block(1, 5).frame(subframes)), ZFLACD_OK);
    EXPECT_EQ(samples_of(decoder), (Samples{32767, -32768, 32767, -32768, 32767, -32768}));
  }
}

}  // namespace
}  // namespace vemo::test
