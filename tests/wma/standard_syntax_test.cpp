// What versions 1 and 2 derive from their format, and syntax that no file at hand reaches.
#include "wma/decoding.h"
#include "wma/huffman_tree.h"
#include "wma/standard/params.h"
#include "wma/standard/run_level.h"
#include "wma/standard/run_level_codewords.h"

namespace vemo::wma::standard {
namespace {

using test::BitBuilder;

// The expected noise cuts are shares of half the sample rate: 8820 is 0.4 of 22050, and 4200 is
// 0.7 of 6000. The rows with table set 3 at 44100 Hz, and the one with set 2, expect a cut of 0.
TEST(StandardParams, FollowFromRateAndBitRate) {
  const struct {
    uint32_t tag, rate, channels, bytes_per_sec, options;
    int frame_size, max_sfrm, table_set, noise_cut;
  } cases[] = {
      {0x161, 44100, 2, 16000, 0x0E, 2048, 16, 3, 0},   {0x161, 44100, 2, 8000, 0x07, 2048, 8, 3, 0},
      {0x161, 44100, 2, 6000, 0x07, 2048, 2, 2, 0},     {0x161, 44100, 2, 4000, 0x05, 2048, 1, 1, 8820},
      {0x161, 32000, 1, 2000, 0x1F, 2048, 16, 1, 9600}, {0x160, 32000, 1, 2000, 0x01, 1024, 1, 1, 8000},
      {0x161, 16000, 1, 1000, 0x1F, 512, 4, 3, 2400},   {0x161, 12000, 1, 9000, 0x01, 512, 1, 3, 4200},
      {0x161, 8000, 1, 700, 0x01, 512, 1, 3, 2600},     {0x161, 6000, 1, 500, 0x01, 512, 1, 3, 1800},
      {0x161, 44100, 1, 1, 0x01, 4096, 1, 1, 8820},
  };
  for (const auto& [tag, rate, channels, bytes_per_sec, options, frame_size, max_sfrm, table_set, noise_cut] :
       cases) {
    zwmad_initdsc descriptor = test::wma_descriptor(tag, channels, 16, options);
    descriptor.sample_rate = rate;
    descriptor.bytes_per_sec = bytes_per_sec;
    StreamParams stream;
    Params params;
    // derive_params works on the StreamParams that this call fills, so the order is fixed and a
    // failure ends the test.
    ASSERT_EQ(derive_stream_params(descriptor, stream), Status::ok);
    ASSERT_EQ(derive_params(stream, params), Status::ok);
    EXPECT_EQ(std::tuple(stream.frame_size, stream.max_sfrm, params.table_set, roundf_1(params.noise_cut)),
              std::tuple(frame_size, max_sfrm, table_set, noise_cut));
  }
}

// An edge that reaches the end of the subframe ends the bands, in version 1 as in the others: ffmpeg writes
// version 1 at 24 kHz so. Version 2 rounds its fixed edges to fours.
TEST(StandardParams, BandsEndWithTheFirstEdgeThatReachesTheSubframesEnd) {
  const struct {
    int version, rate, sfrm_size, count;
    std::array<int32_t, 3> last_edges;
  } cases[] = {
      {1, 24000, 1024, 23, {657, 811, 1024}},  // 12000 Hz lies at the end
      {1, 22050, 1024, 23, {715, 882, 1024}},  // 12000 Hz lies beyond it
      {2, 44100, 512, 17, {280, 360, 512}},
  };
  for (const auto& [version, rate, sfrm_size, count, last_edges] : cases) {
    const BandLayout bands = make_band_layout(version, rate, sfrm_size);
    ASSERT_EQ(bands.count, count) << rate;
    // A layout of n bands has n + 1 edges. With a count of 23 this compares the edges 21, 22 and
    // 23, the last of which is the subframe's size. The count is asserted first because the
    // position of the slice depends on it.
    EXPECT_TRUE(std::ranges::equal(std::span(bands.edges).subspan(count - 2, 3), last_edges)) << rate;
  }
}

// The highest set bit of a codeword only marks its length: 0b1011 stands for the three bits 011.
BitBuilder& put_codeword(BitBuilder& bits, uint32_t codeword) {
  return bits.put(codeword, floor_log2(codeword));
}

// Decodes levels from bits that arrive one at a time.
Status decode_levels(const RunLevelCode& code, const BitBuilder& stream, std::span<int32_t> levels) {
  Status status = Status::need_input;
  int position = 0;
  // Each round offers one more bit, from none up to the whole stream, until the status is
  // something other than need_input. A stream that runs out first returns need_input.
  for (uint32_t begin = 0, end = 0; status == Status::need_input && end <= stream.size(); ++end) {
    BitInput bits(stream.bytes(), begin, end);
    status = zwmad_vld_dec_coeff_mono({code, 13, 11}, levels, position, bits);
    // Bits that were used are not offered again, while `position` keeps the place in the levels.
    // Without both, a resumed call would decode a pair twice or put it in the wrong place.
    begin = bits.position();
  }
  return status;
}

TEST(RunLevel, EveryCodewordGivesItsPair) {
  using namespace codewords;
  const std::pair<std::span<const uint32_t>, std::span<const uint16_t>> codes[] = {
      {set1_sm, set1_sm_runs}, {set1_ss, set1_ss_runs}, {set2_sm, set2_sm_runs},
      {set2_ss, set2_ss_runs}, {set3_sm, set3_sm_runs}, {set3_ss, set3_ss_runs}};
  for (int i = 0; i < 6; ++i) {
    const auto& [words, runs_of_level] = codes[i];
    BitBuilder bits;
    std::vector<int32_t> expected;
    // After the special symbols the codewords are ordered by level, then by run from 0, so one
    // pass over the runs of each level meets them all.
    auto next = words.begin() + first_pair_symbol;
    for (int level = 1; level <= std::ssize(runs_of_level); ++level) {
      for (int run = 0; run < runs_of_level[level - 1]; ++run) {
        // The sign alternates with the run: a set flag after the codeword means a positive level.
        put_codeword(bits, *next++).flag(run % 2 == 0);
        expected.resize(expected.size() + run);
        expected.push_back(run % 2 == 0 ? level : -level);
      }
    }
    EXPECT_EQ(next, words.end());
    // The escape carries its level in 13 bits, its run in 11 and then the sign. 8191 is the
    // largest level that fits.
    put_codeword(bits, words[escape_symbol]).put(8191, 13).put(2, 11).flag(false);
    put_codeword(bits, words[end_of_block_symbol]);
    // The escaped pair gives two zeros and -8191. The end of the block comes two positions early,
    // and those must stay zero.
    expected.insert(expected.end(), {0, 0, -8191, 0, 0});

    std::vector<int32_t> levels(expected.size());
    EXPECT_EQ(decode_levels(run_level_code(1 + i / 2, i % 2), bits, levels), Status::ok);
    EXPECT_TRUE(levels == expected) << "code " << i;
  }
}

// With ten levels, a run of 9 puts the value at index 9, the last one, and a run of 10 would put
// it past the end. No end-of-block codeword follows, so filling the last position has to finish
// the block by itself.
TEST(RunLevel, ARunMayReachTheLastPositionButNotPassIt) {
  for (const auto& [run, status] : {std::pair(9, Status::ok), {10, Status::corrupt}}) {
    BitBuilder bits;
    put_codeword(bits, codewords::set3_sm[escape_symbol]).put(1, 13).put(run, 11).flag(true);
    std::vector<int32_t> levels(10);
    EXPECT_EQ(decode_levels(run_level_code(3, false), bits, levels), status);
  }
}

}  // namespace
}  // namespace vemo::wma::standard
