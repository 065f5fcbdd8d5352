/*
 * Decodes whole Ogg Vorbis files through the public interface and holds the samples against those
 * of the oggdec tool, by peak error or by signal-to-noise ratio. Inputs are stored vectors, files
 * made with ffmpeg or oggenc, and streams that MadeUpStream writes bit by bit to reach setups that
 * encoders do not produce. For these, the setup header and the packets must agree on field widths,
 * since a Vorbis packet does not describe its own layout. The later tests feed single packets to
 * check header order, overlap state, refused settings, output layouts and failing allocations.
 */
#include <numeric>
#include <random>

#include "ogg_support.h"
#include "support/resources.h"

namespace vemo::test {
namespace {

// Samples are not trimmed by granule position, so there may be up to a block more than the reference has.
Difference compare_with_oggdec(const std::string& path, int refused_packets = 0) {
  // Decodes the file into slot 0, which the default settings fill with interleaved samples. The
  // sizes compared are therefore values over both channels, and the allowed surplus is scaled by
  // the channel count.
  OggFile file(path);
  VorbisDecoder decoder;
  EXPECT_EQ(decoder.decode_all(file), refused_packets);
  const Samples reference = oggdec_pcm(path);
  EXPECT_GE(decoder.output[0].size(), reference.size());
  EXPECT_LT(decoder.output[0].size(), reference.size() + 2048 * decoder.status.channels);
  return difference(decoder.output[0], reference);
}

TEST(Vorbis, IsCloseToTheReferenceOnRealFiles) {
  REQUIRE_VECTORS();
  for (const char* name :
       {"blocks-512-4096-mono", "blocks-64-8192", "blocks-128-1024", "blocks-1024-1024-6khz",
        "encoder-2002-mono", "last-codeword-ends-packet", "34-modes", "large-pages", "split-packet",
        "empty-page", "comment-80k", "setup-over-two-pages", "theora-vorbis"}) {
    SCOPED_TRACE(name);
    EXPECT_LE(compare_with_oggdec(vector_path("ogg/") + name + ".ogg").peak, 3);
  }
  // The empty packet is the one refusal expected here; the rest of the file must still match.
  EXPECT_LE(compare_with_oggdec(vector_path("ogg/zero-length-packets.ogg"), 1).peak, 3);
}

// Zeros or other bytes between pages are passed, and every packet after them is decoded. So is a page that a
// splice cut short, whose checksum fails.
TEST(Vorbis, IsCloseToTheReferenceAfterBytesBetweenPages) {
  REQUIRE_VECTORS();
  for (const char* name :
       {"wild/ogg-zero-bytes-between-pages.ogg", "ogg/junk-after-first-page.ogg", "wild/ogg-cut-page.ogg"}) {
    SCOPED_TRACE(name);
    EXPECT_LE(compare_with_oggdec(vector_path(name)).peak, 3);
  }
}

// Where a page is cut short and pages from further on follow, the cut page and the packet that ran from the
// page before it into the lost ones are dropped, and so is the tail of a packet that the next page continues.
// The file's pages are long enough that packets run across them.
TEST(Vorbis, IsCloseToTheReferenceAfterAPageCutShort) {
  constexpr size_t flags_offset = 5;
  constexpr size_t segment_count_offset = 26;
  constexpr size_t header_size = 27;
  const ByteVector whole =
      read_file(made("long-pages.ogg", "ffmpeg -i " + pink_noise(4) + " -c:a libvorbis -q:a 10 $OUT"));
  std::vector<size_t> starts;
  // Walks the pages by their headers: byte 26 counts the lacing values, which follow the 27-byte
  // header and add up to the body size. With two values of 255 and 10, the next page starts 27 + 2
  // + 265 = 294 bytes on.
  for (size_t at = 0; at + header_size <= whole.size();) {
    starts.push_back(at);
    const uint8_t* lacing = &whole[at + header_size];
    const uint8_t segments = whole[at + segment_count_offset];
    at += header_size + segments + std::accumulate(lacing, lacing + segments, size_t{0});
  }
  ASSERT_GE(starts.size(), 6U);
  const auto continues_packet = [&](size_t page) { return whole[starts[page] + flags_offset] & continued; };
  // Page 3 must carry on a packet from page 2, and page 5 one from page 4; otherwise the splice
  // would cut at packet borders and test neither loss.
  ASSERT_TRUE(continues_packet(3) && continues_packet(5));
  // Keeps a third of page 3 and leaves out page 4 entirely, so the file goes on at page 5.
  const size_t cut = starts[3] + (starts[4] - starts[3]) / 3;
  ByteVector spliced(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
  spliced.insert(spliced.end(), whole.begin() + static_cast<ptrdiff_t>(starts[5]), whole.end());
  EXPECT_LE(compare_with_oggdec(saved("cut-page.ogg", spliced)).peak, 3);

  // The first packet after the lost pages ends on the page after them, and starts at its time, not at the
  // time of the lost packet.
  constexpr size_t granule_offset = 6;
  // Turns the granule position of page 5, a count of samples at 44100 Hz, into 100 ns units: 44100
  // becomes 10,000,000.
  const int64_t after_loss = load_le<int64_t>(&whole[starts[5] + granule_offset]) * second / 44100;
  OggFile file(spliced);
  const std::vector<Packet> packets = file.read_all();
  // A difference of one unit is allowed for the rounding of the division.
  const auto first_after = std::ranges::find_if(
      packets, [&](const Packet& packet) { return std::abs(packet.end - after_loss) <= 1; });
  ASSERT_NE(first_after, packets.end());
  EXPECT_NEAR(first_after->start, after_loss, 1);
}

TEST(Vorbis, Floor0AndResidue0OfAnEarlyEncoder) {
  REQUIRE_VECTORS();
  // Floor 0 is held to a signal-to-noise ratio instead of the peak error of 3 used for floor 1.
  EXPECT_GE(compare_with_oggdec(vector_path("ogg/floor0-residue0-stereo.ogg")).snr_db, 18);
}

TEST(Vorbis, RefusesOrSurvivesTheOddRealFiles) {
  REQUIRE_VECTORS();
  // Only the headers are decoded here, so the refusal has to come from them and not from a later
  // audio packet.
  for (const auto& [name, result] : {std::pair{"6-channels", ZVORBISD_UNSUPPORTED},
                                     {"6-channels-single-entry-book", ZVORBISD_UNSUPPORTED},
                                     {"zero-rate-zero-channels", ZVORBISD_BAD_HEADER}}) {
    EXPECT_EQ(VorbisDecoder().decode(OggFile(vector_path("ogg/") + name + ".ogg").format()), result) << name;
  }
  // There is no comparison with the reference for this file; it is enough that no packet is
  // refused.
  OggFile many_posts(vector_path("ogg/floor1-66-posts.ogg"));
  EXPECT_EQ(VorbisDecoder().decode_all(many_posts), 0);
}

TEST(Vorbis, IsCloseToTheReferenceOnTwoEncoders) {
  // Covers oggenc at its lowest, a middle and its highest quality, and ffmpeg's own Vorbis
  // encoder, which is experimental and needs the -strict option.
  for (const std::string& path :
       {encoded_noise(4, "-1"), encoded_noise(4), encoded_noise(4, "10"),
        made("other.ogg", "ffmpeg -i " + pink_noise(4) + " -c:a vorbis -strict -2 $OUT")}) {
    SCOPED_TRACE(path);
    EXPECT_LE(compare_with_oggdec(path).peak, 3);
  }
}

// A stereo stream of what encoders do not write. Its trees are complete, so any bits make a valid packet.
struct MadeUpStream {
  // Setup and packets both branch on this, because the two floor types are coded differently in
  // each.
  int floor0_order = 0;  // 0 for floor 1
  int residue_type = 1;
  bool is_coupled = false;
  bool has_two_submaps = false;
  // The other inner post lies at 90, and posts must differ, so 90 here makes the setup header
  // invalid.
  int second_post_x = 40;
  // Puts this many entries without a codeword before the nine used ones of book 0. The codewords
  // stay the same but decode to higher entry numbers.
  int unused_class_entries = 0;

  ByteVector setup() const {
    // Seven codewords of 3 bits and two of 4 fill the tree: 7/8 + 2/16 = 1. Nine entries are what
    // two classes out of three need, 3 * 3.
    std::vector<int> class_lengths = {3, 3, 3, 3, 3, 3, 3, 4, 4};
    class_lengths.insert(class_lengths.begin(), unused_class_entries, 0);
    VorbisBits bits;
    // Counts are stored less one throughout this header, hence 6 - 1 for the books.
    bits.header(5).put(6 - 1, 8);
    bits.book(2, class_lengths).put(0, 4);                                        // 0: two classes of three
    bits.book(1, {2, 2, 2, 2}).put(0, 4);                                         // 1: heights
    // The second entry is unused, yet lookup type 2 stores a value for every entry and dimension,
    // so its two zeros must be there. The first entry reads (-4 + 4, -4 + 5), that is (0, 1).
    bits.book(2, {1, 0, 2, 2}).lookup(2, -4, 1, 0, 3, {4, 5, 0, 0, 1, 7, 6, 2});  // 2
    // In a sequence book each value is added to the one before it. The first entry has steps of
    // -1, -0.5 and 0 and so gives -1, -1.5, -1.5.
    bits.book(3, {2, 2, 2, 2}).lookup(2, -2, 1, -1, 12, {0, 1, 2, 3, 4, 3, 2, 1, 4, 4, 0, 1}, true);  // 3
    // With lookup type 1, two entries over 12 dimensions leave room for a single multiplicand, so
    // both entries hold twelve ones.
    bits.book(12, {1, 1}).lookup(1, 0, 1, 0, 1, {1});                                                 // 4
    bits.book(2, {2, 2, 2, 2}).lookup(1, 19, 2, -6, 1, {0, 1}, true);  // 5: angles
    bits.put(0, 6).put(0, 16).put(0, 6);
    put_floor(bits);

    // The residue covers positions 4 to 500 in partitions of 24, a size that the 2, 3 and 12
    // dimensions of its books all divide. It has three classes, read with book 0.
    bits.put(0, 6).put(residue_type, 16).put(4, 24).put(500, 24).put(24 - 1, 24).put(3 - 1, 6).put(0, 8);
    // Each 4-bit field marks the passes in which a class has a book: class 0 the first, class 1
    // the first two, class 2 only the third. The books follow in that order: 2, then 3 and 2, then
    // 4.
    bits.put(1, 4).put(3, 4).put(4, 4).put(2, 8).put(3, 8).put(2, 8).put(4, 8);

    // A width of 0 writes nothing, which leaves out the submap count when its flag is 0.
    bits.put(0, 6).put(0, 16).put(has_two_submaps, 1).put(1, has_two_submaps ? 4 : 0).put(is_coupled, 1);
    // One coupling step, with the second channel as magnitude and the first as angle.
    if (is_coupled) bits.put(0, 8).put(1, 1).put(0, 1);
    bits.put(0, 2);
    // The first channel takes submap 1 and the second submap 0. Each submap then has 24 bits that
    // name floor 0 and residue 0.
    if (has_two_submaps) bits.put(1, 4).put(0, 4).put(0, 24);
    bits.put(0, 24).put(3 - 1, 6);
    // Mode 0 is short and modes 1 and 2 are long. Three modes take a 2-bit number, so a packet can
    // also name a fourth that does not exist.
    for (const int is_long : {0, 1, 1}) bits.put(is_long, 1).put(0, 40);
    return bits.put(1, 1);
  }

  void put_floor(VorbisBits& bits) const {
    if (floor0_order) {
      bits.put(0, 16)
          .put(floor0_order, 8)
          .put(48000, 16)
          .put(128, 16)
          .put(6, 6)
          .put(70, 8)
          .put(0, 4)
          .put(5, 8);
    } else {
      // One partition of a class with two posts, whose heights come from book 1.
      bits.put(1, 16).put(1, 5).put(0, 4).put(2 - 1, 3).put(0, 2).put(1 + 1, 8);
      // A multiplier of 2 limits heights to 0 to 127, hence the 7-bit end heights in packet(). The
      // 8 is the width of the post positions and also puts the last post at 256.
      bits.put(2 - 1, 2).put(8, 4).put(90, 8).put(second_post_x, 8);
    }
  }

  // Long blocks. A floor 1 is left out now and then.
  ByteVector packet(std::mt19937& random) const {
    VorbisBits bits;
    // An audio packet in mode 1, with long blocks on both sides.
    bits.put(0, 1).put(1, 2).put(3, 2);
    for (int channel = 0; channel < 2; ++channel) {
      if (floor0_order) {
        // The amplitude is never 0, which would silence the channel. Book 5 gives two coefficients
        // for a 2-bit codeword, so order 9 takes five codewords, or 10 bits.
        bits.put(8 + random() % 8, 6).put(0, 1).put(random(), (floor0_order + 1) / 2 * 2);
      } else if (random() % 4 == 0) {
        bits.put(0, 1);
      } else {
        // Two end heights, then a 2-bit codeword of book 1 for each inner post.
        bits.put(1, 1).put(60 + random() % 25, 7).put(60 + random() % 25, 7).put(random(), 4);
      }
    }
    for (int i = 0; i < 100; ++i) bits.put(random(), 32);
    return bits;
  }

  // Identification and setup joined in one buffer, with no comment header between them.
  ByteVector headers() const {
    return ByteBuilder().append(identification_header(2, 48000, 6, 10)).append(setup());
  }

  // The seed is fixed, so streams that differ only in their setup carry the same packets. Of the
  // 30 long blocks the first yields no samples, so the last granule position is 29 * 512.
  std::string file() const {
    std::mt19937 random(1);
    std::vector<ByteVector> packets(30);
    for (ByteVector& bytes : packets) bytes = packet(random);
    ByteBuilder bytes = page(1, 0, {identification_header(2, 48000, 6, 10)}, first_page);
    bytes.append(page(1, 0, {comment_header(), setup()}, 0, 1));
    return saved("made-up.ogg", bytes.append(page(1, 29 * 512, packets, last_page, 2)));
  }
};

TEST(Vorbis, SubmapsSparseBooksAndSilentPartnersWithEveryResidue) {
  for (const int residue_type : {0, 1, 2}) {
    for (const int layout : {0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "residue " << residue_type << ", layout " << layout);
      // Bit 0 of the layout turns on coupling and bit 1 the second submap.
      const MadeUpStream stream{0, residue_type, (layout & 1) != 0, (layout & 2) != 0};
      const Difference error = compare_with_oggdec(stream.file());
      EXPECT_LE(error.peak, 3);
      // The peak error alone would say little if the stream were quiet, so the error is also
      // measured against the signal.
      EXPECT_GE(error.snr_db, 60);
    }
  }
}

TEST(Vorbis, Floor0OfEvenAndOddOrderAt48kHz) {
  for (const int order : {8, 9}) {
    EXPECT_GE(compare_with_oggdec(MadeUpStream{order}.file()).snr_db, 18) << order;
  }
}

TEST(Vorbis, AnOversizedClassBookWrapsAround) {
  // The used entries become 90 to 98. The two classes are the last two base-3 digits of the entry,
  // and 90 is a multiple of 9, so they equal those of entries 0 to 8.
  OggFile oversized(MadeUpStream{.unused_class_entries = 90}.file());
  VorbisDecoder decoder;
  decoder.decode_all(oversized);
  EXPECT_EQ(decoder.output[0].size(), 2U * 29 * 512);
  // The reference is the stream without the unused entries, whose packets are identical.
  EXPECT_LE(difference(decoder.output[0], oggdec_pcm(MadeUpStream().file())).peak, 3);
}

TEST(Vorbis, ChecksTheHeaders) {
  const MadeUpStream stream;
  // Each header meets a new decoder: a rate of 0, a short block of 32, a long one of 16384, a
  // short block longer than the long one, a comment or setup header with no identification before
  // it, and an empty packet.
  for (const ByteVector& header :
       {identification_header(2, 0), identification_header(2, 8000, 5, 8),
        identification_header(2, 8000, 8, 14), identification_header(2, 8000, 9, 8), comment_header(),
        stream.setup(), ByteVector()}) {
    EXPECT_EQ(VorbisDecoder().decode(header), ZVORBISD_BAD_HEADER);
  }

  VorbisDecoder decoder;
  EXPECT_EQ(decoder.decode(identification_header(2, 48000, 6, 10)), ZVORBISD_OK);
  // The refused repeat must leave the first header in force, as the stereo setup below is read
  // against it.
  EXPECT_EQ(decoder.decode(identification_header(1, 48000)), ZVORBISD_REPEATED_HEADER);
  EXPECT_EQ(decoder.decode(comment_header()), ZVORBISD_OK);
  EXPECT_EQ(decoder.decode(MadeUpStream{.second_post_x = 90}.setup()), ZVORBISD_BAD_HEADER);
  const ByteVector setup = stream.setup();
  // Tries every proper prefix, the empty one included. None may leave the decoder in a state in
  // which the whole header is no longer accepted.
  for (auto end = setup.begin(); end != setup.end(); ++end) {
    ASSERT_EQ(decoder.decode({setup.begin(), end}), ZVORBISD_BAD_HEADER);
  }
  EXPECT_EQ(decoder.decode(setup), ZVORBISD_OK);
  EXPECT_EQ(decoder.status.bytes_consumed, setup.size());
}

TEST(Vorbis, RefusedPacketsKeepTheOverlapAndAResetDropsIt) {
  // The lowest bit marks audio and the next two hold the mode: 0 is the short mode 0, 2 the long
  // mode 1, and 6 further down the absent mode 3.
  const ByteVector short_block = {0};
  const ByteVector long_block = {2};
  VorbisDecoder decoder;
  const auto samples_of = [&](const ByteVector& packet) {
    EXPECT_EQ(decoder.decode(packet), ZVORBISD_OK);
    return decoder.status.has_pcm ? decoder.pcm.samples[0] / 2 : 0;
  };
  EXPECT_EQ(samples_of(MadeUpStream().headers()), 0U);
  EXPECT_EQ(samples_of(short_block), 0U);
  // A block gives a quarter of the previous size and a quarter of its own: 64 / 4 + 1024 / 4.
  EXPECT_EQ(samples_of(long_block), 16U + 256);
  EXPECT_EQ(decoder.status.frame_count, 2U);
  const ByteVector fourth_mode = {6};
  for (const ByteVector& packet : {ByteVector(), comment_header(), fourth_mode}) {
    EXPECT_EQ(decoder.decode(packet), ZVORBISD_NOT_AUDIO);
    EXPECT_FALSE(decoder.status.has_pcm);
  }
  // Two long blocks give 256 + 256, which shows that the refused packets left the first one's
  // overlap in place.
  EXPECT_EQ(samples_of(long_block), 512U);
  zvorbisd_reset(decoder.handle.get());
  // The block is accepted without new headers, so the reset drops the overlap but keeps the setup.
  EXPECT_EQ(samples_of(long_block), 0U);

  // Each setting has one field out of range: the last one, the channel mode, then the sample
  // format.
  for (const zvorbisd_cfg& config : {zvorbisd_cfg{1, 0, 0, 1}, {1, 3, 0, 0}, {1, 0, 4, 0}}) {
    VorbisDecoder refused(config);
    EXPECT_EQ(refused.error, ZVORBISD_UNSUPPORTED);
    EXPECT_EQ(refused.decode({}), ZVORBISD_BAD_HANDLE);
  }
}

// What the three slots should hold, given the stream's own channels, interleaved.
std::vector<Samples> arrange(const Samples& own, size_t channels, const zvorbisd_cfg& config) {
  const bool is_mono = config.channel_mode == ZVORBISD_CHANNELS_MONO;
  const bool is_single = is_mono || (config.channel_mode == ZVORBISD_CHANNELS_KEEP && channels == 1);
  std::vector<Samples> slots(3);
  for (size_t i = 0; i < own.size(); i += channels) {
    int32_t left = own[i];
    int32_t right = own[i + channels - 1];
    // Each side is halved before the sum, so nothing overflows and both halves round down: 3 and 5
    // give 1 + 2 = 3.
    if (is_mono && channels == 2) left = right = (left >> 1) + (right >> 1);
    slots[config.interleaved ? 0 : 1].push_back(left);
    // A stream kept as mono fills one slot with one value per sample. A planar mono mix still goes
    // to both slots, and a mono stream in the remaining mode is doubled.
    if (!is_single || (is_mono && !config.interleaved)) slots[config.interleaved ? 0 : 2].push_back(right);
  }
  return slots;
}

TEST(Vorbis, EveryOutputFormatAndLayout) {
  for (const size_t channels : {1, 2}) {
    // Loud enough to clip.
    const std::string path = made("loud.ogg", "ffmpeg -i " + pink_noise(1) + " -t 0.2 -af volume=6 -ac " +
                                                  std::to_string(channels) + " -c:a libvorbis $OUT");
    const auto decode = [&](const zvorbisd_cfg& config) {
      OggFile file(path);
      VorbisDecoder decoder(config);
      decoder.decode_all(file);
      return std::vector<Samples>(std::begin(decoder.output), std::end(decoder.output));
    };
    for (const uint32_t format : {ZVORBISD_FORMAT_8, ZVORBISD_FORMAT_16, ZVORBISD_FORMAT_24}) {
      const Samples own = decode({1, ZVORBISD_CHANNELS_KEEP, format, 0})[0];
      const int bits = 8 * static_cast<int>(format);
      const int32_t highest = (1 << (bits - 1)) - 1;
      // Shows that the noise really reaches the limit, so that clipping is tested.
      EXPECT_EQ(std::ranges::max(own), highest);
      Samples expected = oggdec_pcm(path);
      for (int32_t& sample : expected) {
        // Scales the 16-bit reference to 24 bits, then rounds to the format. For 8 bits, 32767
        // rounds to 128 and is limited to 127.
        sample = std::min((sample * 256 + (1 << (24 - bits)) / 2) >> (24 - bits), highest);
      }
      // At 24 bits the reference is still only exact to a 16-bit step, which is 256.
      EXPECT_LE(difference(own, expected).rms, bits == 24 ? 256 : 0.4);

      for (uint32_t layout = 0; layout < 6; ++layout) {
        const zvorbisd_cfg config = {layout % 2, layout / 2, format, 0};
        EXPECT_TRUE(decode(config) == arrange(own, channels, config))
            << channels << ' ' << bits << ' ' << layout;
      }
    }
  }
}

TEST(Vorbis, ReportsTheFailureOfEachAllocation) {
  // Built outside the lambda, so that only the decoder's own work runs inside it. Order 8 selects
  // floor 0.
  const ByteVector headers = MadeUpStream{8}.headers();
  fail_each_allocation([&] {
    VorbisDecoder decoder;
    // Without a handle the result is the error that creation reported.
    const int result = decoder.handle ? decoder.decode(headers) : decoder.error;
    EXPECT_TRUE(result == ZVORBISD_OK || result == ZVORBISD_NO_MEMORY);
  });
}

}  // namespace
}  // namespace vemo::test
