// Single steps of frequency extension, against examples worked by hand.
#include <cmath>
#include <numeric>
#include <random>

#include "wma/frequency_ext/fill_masks.h"
#include "wma/frequency_ext/gains.h"
#include "wma/frequency_ext/layout.h"
#include "wma/frequency_ext/source.h"
#include "wma/frequency_ext/split_halves.h"
#include "wma/frequency_ext/streams.h"

namespace vemo::test {
namespace {

using namespace wma::frequency_ext;
using wma::BitInput;
using wma::Status;
using Values = std::vector<int32_t>;

// Expects `read` to take exactly the digits.
template <typename Read>
auto parse(std::string_view digits, Read read) {
  // The words in digits are labels: bits_of passes over everything but 0 and 1, so a label must
  // not contain those two digits.
  const BitBuilder written = bits_of(digits);
  BitInput bits(written.bytes(), 0, static_cast<uint32_t>(written.size()), BitInput::End::final);
  const auto result = read(bits);
  EXPECT_EQ(bits.available(), 0) << digits;
  return result;
}

double value_of(wma::fast_float x) { return std::ldexp(x.mantissa, -x.frac_bits); }

TEST(FexSyntax, FrequenciesAndGroups) {
  EXPECT_EQ(parse("111 11 10 0", zwmadp_freqex_dec_freq), 12000);
  EXPECT_EQ(parse("000 1 11 01", zwmadp_freqex_dec_freq), 375);
  EXPECT_EQ(parse("010 1 10", zwmadp_freqex_dec_freq), 2750);
  for (const auto& [digits, expected] :
       {std::pair{"00", 15}, {"01", 8}, {"101", 2}, {"100", 4}, {"111", 14}, {"110", 12}}) {
    const ParamGroups groups = parse(digits, zwmadp_freqex_dec_group_flags);
    // One number stands for the four flags, weighted 8, 4, 2 and 1: an expected 12 is layout and
    // frequency set, mode and basic clear.
    EXPECT_EQ(8 * groups.layout + 4 * groups.frequency + 2 * groups.mode + groups.basic, expected);
  }
}

TEST(FexSyntax, BandCountsAndSizes) {
  Values sizes(16);
  BandShape shape = {.band_sizes = sizes};
  const auto counts = [&](int width, const char* digits) {
    const Status status =
        parse(digits, [&](BitInput& bits) { return zwmadp_freqex_dec_num_bands(width, shape, bits); });
    return status == Status::ok ? Values{shape.num_bands, shape.num_bands_coded} : Values();
  };
  EXPECT_EQ(counts(3, "1100"), (Values{8, 8}));
  EXPECT_EQ(counts(3, "1111 110"), (Values{8, 7}));
  EXPECT_EQ(counts(3, "1111 111"), Values());
  EXPECT_EQ(counts(4, "11110 00011"), (Values{3, 2}));
  EXPECT_EQ(counts(4, "11111 111010"), (Values{16, 15}));
  EXPECT_EQ(counts(5, "10011"), (Values{20, 20}));

  // With a step of 2 the template is 2, 2, 4, 4, 8...
  const char* layout = "explicit 01, four 0011, step 10, same 0, less 1 0000, same 0, escape 1 1111 001 10";
  EXPECT_EQ(parse(layout, [&](BitInput& bits) { return zwmadp_freqex_dec_band_layout(3, shape, bits); }),
            Status::ok);
  EXPECT_EQ(Values(&sizes[0], &sizes[4]), (Values{2, 1, 1, 4 + 13 + 4 + 2}));
}

TEST(FexSyntax, Version3UpdatesTheFieldsOfItsMasks) {
  zwmadp_fex_gparams params;
  params.start_freq = 1000;
  // The reads share params and build on one another, so their order matters. Before the masks are
  // read, a subframe update takes no bits.
  const auto read = [&](Selector selector, const char* digits) {
    return parse(digits,
                 [&](BitInput& bits) { return zwmadp_freqex_dec_global_param_v3(params, selector, bits); });
  };
  EXPECT_EQ(read(Selector::subframe_update, ""), Status::ok);
  EXPECT_EQ(read(Selector::both_masks, "vectors 1 00000000000 start 1 00000000, of them 0 1"), Status::ok);
  EXPECT_EQ(read(Selector::frame_update, "101"), Status::ok);
  EXPECT_EQ(read(Selector::subframe_update, "change 01 10 minus 1"), Status::ok);
  EXPECT_EQ(params.mv_bins_idx, 5);
  // The change takes the start from 1000 to 250, a fall of 750; the further fall that follows is
  // refused as corrupt.
  EXPECT_EQ(params.start_freq, 250);
  EXPECT_EQ(read(Selector::subframe_update, "change 01 01 minus 1"), Status::corrupt);
  EXPECT_EQ(read(Selector::changed_mask, "1 0"), Status::ok);
  EXPECT_EQ(params.changed_mask, 1U);
}

TEST(FexSteps, BandLayouts) {
  const auto sizes = [](int range, bool is_flat, size_t count = 8) {
    Values room(count);
    // The layout may fill fewer bands than there is room for, and the rest is cut off: a range of
    // 3 leaves two of eight.
    room.resize(zwmadp_freqex_layout_bands(range, {.flat_sizes = is_flat, .band_sizes = {}}, 0, room).size());
    return room;
  };
  // The bands end at 12, 25, 37, 50 and so on, the eighths of 100 rounded down, so the remainder
  // is spread and not left to the last band.
  EXPECT_EQ(sizes(100, true), (Values{12, 13, 12, 13, 12, 13, 12, 13}));
  EXPECT_EQ(sizes(100, false), (Values{4, 5, 9, 9, 18, 18, 18, 19}));
  EXPECT_EQ(sizes(3, false), (Values{1, 2}));
  // Two bands of 769 cover 1538 of the 2000, so a band's size has a ceiling and the end of the
  // range can stay without bands.
  EXPECT_EQ(sizes(2000, true, 2), (Values{769, 769}));
  EXPECT_EQ(sizes(-5, true), Values());
}

TEST(FexSteps, PrefixCountIsTheFirstThatReachesTheCore) {
  // Tried count by count: the first prefix whose layout leaves no band beyond it or ends it at the core's
  // end.
  const auto tried = [](int range, const BandShape& shape, int room, int among_core) {
    Values sizes(room);
    for (int prefix = 0;; ++prefix) {
      const std::span<int32_t> laid = zwmadp_freqex_layout_bands(range, shape, prefix, sizes);
      // The first condition keeps laid.begin() + prefix inside the span. It also ends the loop, as
      // a layout has at most room bands.
      if (prefix >= std::ssize(laid) || std::reduce(laid.begin(), laid.begin() + prefix) >= among_core)
        return prefix;
    }
  };
  Values explicit_sizes(2048);
  std::mt19937 random(7);
  for (int32_t& size : explicit_sizes) size = 1 + static_cast<int>(random() % 9);
  const BandShape shapes[] = {{.band_sizes = {}},
                              {.slope_table = true, .band_sizes = {}},
                              {.flat_sizes = true, .band_sizes = {}},
                              {.explicit_sizes = true, .band_sizes = explicit_sizes}};
  for (const BandShape& shape : shapes) {
    for (int trial = 0; trial < 100; ++trial) {
      const int range = static_cast<int>(random() % 4100) - 4;
      // About a third of the trials have room for 8 bands at most, so that layouts run out of it.
      // 2048 is the limit because explicit_sizes has that many entries.
      const int room = 1 + static_cast<int>(random() % (trial % 3 == 0 ? 8 : 2048));
      // This runs from 0 to range + 1, one past the range; the max keeps the divisor above zero
      // when the range is -2 or less.
      const int among_core = static_cast<int>(random() % std::max(range + 2, 1));
      EXPECT_EQ(first_prefix_count(range, shape, room, among_core), tried(range, shape, room, among_core))
          << range << " " << room << " " << among_core;
    }
  }
}

TEST(FexSteps, HolesShufflesAndSources) {
  uint8_t mask = 0b10001001;
  // The mask is replaced by its holes of at least three bins: the run of two zeros is dropped, and
  // the run of three comes out as ones.
  zwmadp_freqex_mark_holes(&mask, 8, 3);
  EXPECT_EQ(mask, 0b01110000);

  Values values = {0, 1, 2, 3, 4, 5, 6, 7};
  zwmadp_freqex_deinterleave(values, Shuffle::apart);
  EXPECT_EQ(values, (Values{0, 2, 4, 6, 1, 3, 5, 7}));
  zwmadp_freqex_deinterleave(values, Shuffle::together);
  EXPECT_TRUE(std::ranges::is_sorted(values));

  Values taken(4);
  Source{values.data(), 5, 3}.take(taken);
  EXPECT_EQ(taken, (Values{3, 4, 0, 1}));
  Source{values.data(), 5, 1, true}.take(taken);
  EXPECT_EQ(taken, (Values{1, 0, 4, 3}));
}

TEST(FexSteps, Gains) {
  wma::StreamParams stream;
  stream.bits_per_sample = 24;
  const auto gain = [&](int quarters) {
    return value_of(zwmadp_freqex_scale_to_gain(stream, 1, {2, quarters})) / 256;
  };
  const auto step = [](int db) { return std::pow(10, db / 20.0); };
  EXPECT_NEAR(gain(8), step(2), 1e-6);
  // Ten quarters are 2.5 dB, and the gain lies halfway between those of 2 and 3 dB on a linear
  // scale: 1.3357, where 10^(2.5 / 20) would be 1.3335.
  EXPECT_NEAR(gain(10), (step(2) + step(3)) / 2, 1e-6);
  EXPECT_NEAR(gain(-1), (step(-1) + 3 * step(0)) / 4, 1e-6);

  EXPECT_EQ(zwmadp_freqex_db_to_gain(0), wma::fast_float_one);
  // x counts powers of ten with 27 fraction bits, so 1 << 27 is a gain of 10. The quotient is
  // compared with 1 to make the tolerance relative.
  for (const int32_t x : {12345, -77777777, 1 << 27, 1100000000})
    EXPECT_NEAR(value_of(zwmadp_freqex_db_to_gain(x)) / std::pow(10, std::ldexp(x, -27)), 1, 1e-6);

  // Twelve bins count, and have 60 dB.
  Values below(20, 1000 << 8 << 2);
  // Bin 7 is the last before the twelve that count, 8 to 19, so its extreme value must not reach
  // the level. In steps of 3 dB, 60 dB is 20.
  below[7] = INT32_MIN;
  EXPECT_EQ(zwmadp_freqex_base_level(stream, below, 2, 4, 3), 20);
}

}  // namespace
}  // namespace vemo::test
