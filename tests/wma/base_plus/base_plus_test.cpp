// Written streams whose base-plus tiles and peaks must give known lines.
#include "wma/base_plus/base_plus.h"

#include <map>
#include <random>

#include "wma/base_plus/scans.h"
#include "wma/pro/model.h"
#include "wma/pro/writer.h"

namespace vemo::test {
namespace {

using namespace wma::base_plus;
using wma::pro::GroupTransform;

constexpr uint32_t mode_2 = 0x2001;
constexpr uint32_t mode_3 = 0x4001;
constexpr uint32_t mode_3_without_base_plus = 0x4000;

// "10 1" is three bits.
BitBuilder bits_of(std::string_view digits) {
  BitBuilder bits;
  for (const char digit : digits) bits.put(digit == '1', digit != ' ');
  return bits;
}

Levels sparse(const std::map<int, int>& values) {
  Levels levels(values.rbegin()->first + 1);
  for (const auto& [position, level] : values) levels[position] = level;
  return levels;
}

BitBuilder coded(const std::map<int, int>& values, bool is_adaptive = true, int size = 2048) {
  BitBuilder bits;
  put_levels(bits, sparse(values), {wma::make_band_layout(3, 44100, size), is_adaptive});
  return bits;
}

// Scale factors in set 2, by band; the first has a plain symbol, and the others escapes.
BitBuilder scale_factors(const std::map<int, int>& values) {
  BitBuilder bits = bits_of("10");
  for (int next = 0; const auto& [band, value] : values) {
    const bool is_plain = band < 8 && std::abs(value) < 5 && next == 0;
    scale_factor_code(2).put(bits, is_plain ? 2 + band + 8 * (std::abs(value) - 1) : 0);
    if (!is_plain) bits.put(std::abs(value), 8).put(band - next, 8);
    bits.flag(value > 0);
    next = band + 1;
  }
  scale_factor_code(2).put(bits, 1);
  return bits;
}

BitBuilder joined(std::initializer_list<BitBuilder> parts) {
  BitBuilder bits;
  for (const BitBuilder& part : parts) bits.append(part);
  return bits;
}

// The header is sent with a silent first frame, and holds for those that follow.
WmaStream stream_of(uint32_t channels, uint32_t adv_opts, std::string_view header,
                    std::vector<ProFrame> frames) {
  for (ProFrame& frame : frames) frame.subframes[0].plus = bits_of("0").append(frame.subframes[0].plus);
  frames.insert(frames.begin(), {{{.plus = bits_of(header)}}});
  frames.emplace_back();
  zwmad_initdsc descriptor = pro_descriptor(channels, 16, adv_opts);
  descriptor.block_align = 256;
  return pro_stream(descriptor, frames);
}

DecodedWma decode_one(uint32_t channels, uint32_t adv_opts, std::string_view header,
                      const ProSubframe& subframe) {
  return decode_pro(stream_of(channels, adv_opts, header, {{{subframe}}}));
}

// A header with base-plus alone: exclusive, the core's bands, linear.
constexpr std::string_view exclusive = "1 10  0 0 0 1 0 0 0  00 0";

// A mono tile that opens its frame, with flat scale factors and a step of 90 dB.
BitBuilder flat_tile(const BitBuilder& scan) {
  return joined({bits_of("1 00"), scale_factors({}), bits_of("000000 1"), scan});
}

const double step = step_of(90);

TEST(BasePlusExclusive, ContinuesTheCoreInEachScan) {
  // The core ends with bin 99.
  const struct {
    const char* name;
    BitBuilder scan;
    std::map<int, double> expected;
  } cases[] = {
      {"plain",
       bits_of("0").append(coded({{0, 30}, {3, -7}, {1947, 9}, {1948, 50}})),
       {{100, 30}, {103, -7}, {2047, 9}}},
      // Two taps of 0 and 1/4, in the second of two segments.
      {"predicted",
       bits_of("10 10 001 001 10  1111 1111  0111 1000").append(coded({{7, 64}, {1030, 64}})),
       {{107, 64}, {1130, 64}, {1132, 16}, {1134, 4}, {1136, 1}}},
      // A period of 10.5 and a width of 1: the teeth 1 to 3 start at the bins 10, 20 and 31.
      {"periodic",
       bits_of("110 0001001 100 001 00000011 01")
           .append(coded({{9, 1}, {11, 2}, {12, 3}, {14, 4}, {15, 5}, {30, 6}, {31, 7}})),
       {{109, 1}, {111, 2}, {120, 3}, {112, 4}, {122, 5}, {130, 6}, {131, 7}}},
      // Centre 20, offset 2: the runs 2 to 5 stand for 20, 2, 19 and 21.
      {"centred",
       bits_of("111 00010011 0010").append(coded({{2, 10}, {4, 20}, {10, 30}, {611, 40}})),
       {{120, 10}, {122, 20}, {144, 30}, {745, 40}}},
  };
  for (const auto& [name, scan, expected] : cases) {
    SCOPED_TRACE(name);
    std::vector<Line> lines = {{0, 99, 20 * step}};
    for (const auto& [bin, level] : expected) lines.push_back({0, bin, level * step});
    expect_lines(
        decode_one(1, mode_2, exclusive, {.channels = {{sparse({{99, 20}})}}, .plus = flat_tile(scan)}),
        lines);
  }
}

TEST(BasePlusExclusive, ScansThatLeaveTheSubframeAreCorrupt) {
  for (const BitBuilder& scan : {bits_of("10 0 000 010 111 000 000 000").append(coded({{0, 1}})),
                                 bits_of("110 0000110 000 000 000000001 00").append(coded({{0, 1}})),
                                 bits_of("110 0001001 000 011 00000010 00").append(coded({{0, 1}})),
                                 bits_of("110 0001001 000 000 11111111 00").append(coded({{0, 1}})),
                                 bits_of("111 11111111 0000000").append(coded({{0, 1}, {1900, 1}}))}) {
    EXPECT_NE(decode_one(1, mode_2, exclusive, {.plus = flat_tile(scan)}).log.find("corruption"),
              std::string::npos);
  }
}

TEST(BasePlusExclusive, CentredOrdersArePermutations) {
  std::array<int16_t, 32> order;
  for (int centre = 1; centre <= 16; ++centre) {
    for (int offset = 0; offset < std::max(centre - 2, 1); ++offset) {
      make_centred_order(centre, offset, order);
      EXPECT_EQ(order[offset], centre);
      std::ranges::sort(order);
      for (int run = 0; run < 32; ++run) ASSERT_EQ(order[run], run) << centre << " " << offset;
    }
  }
}

TEST(BasePlusExclusive, TransformsBeforeOrAfterScaling) {
  // Sum and difference, but not in band 1; shared scale factors, 2 steps of 3 dB down from band 1 on; a step
  // of 90 - 32 - 1 dB, and 6 dB more for the second channel.
  const BitBuilder tile = joined({bits_of("1 10  0 0 0 10111111111111111111111111  1"),
                                  scale_factors({{1, -2}}), bits_of("100000 00001  011 0 1101  1 0"),
                                  coded({{0, 900}, {10, 800}}), bits_of("1 0"), coded({{0, 300}})});
  const double first = step_of(57);
  const double second = step_of(63);
  const Line left_out = {0, 10, 800 * step_of(51) * (1 + 362 / 256.0)};
  expect_lines(decode_one(2, mode_2, exclusive, {.plus = tile}),
               {{0, 0, 600 * first}, {1, 0, 1200 * second}, left_out});
  expect_lines(decode_one(2, mode_2, "1 10  0 0 1 1 0 0 0  00 0", {.plus = tile}),
               {{0, 0, 900 * first - 300 * second}, {1, 0, 900 * first + 300 * second}, left_out});
}

TEST(BasePlusExclusive, TheFirstTileMayChooseANonLinearQuantiser) {
  const BitBuilder tile = joined(
      {bits_of("1  0 0 0 10 0 00"), scale_factors({}), bits_of("000000 1 0"), coded({{5, 3}, {6, -13}})});
  expect_lines(decode_one(1, mode_2, "1 10  0 0 0 1 1 0 0  00 0", {.plus = tile}),
               {{0, 5, 332300 * step / 65536}, {0, 6, -(2044881 + 2 * 257649) * step / 65536}});
}

TEST(BasePlusExclusive, ScaleFactorsArePredictedMergedAndCarriedOver) {
  // The finest bands. At size 1024 the bands 18 and 19 share one of the core's; at size 512 they hold the
  // bins 108 and 116.
  const BitBuilder step_of_80 = bits_of("110110  000 0 0");
  const BitBuilder levels = bits_of("1 0").append(coded({{0, 50}, {108, 50}, {116, 50}}, true, 512));
  // The first channel sends its own, and the second takes them over, merged.
  const BitBuilder first = joined({bits_of("1 00  0 10  0 1 0"), scale_factors({{18, -4}, {19, -6}}),
                                   bits_of("1 1 1"), scale_factors({}), step_of_80, bits_of("0 0")});
  // The first changes its own, and the second keeps them.
  const BitBuilder second = joined(
      {bits_of("1  0 10  0 1 1 0"), scale_factors({{0, -3}}), bits_of("0"), step_of_80, levels, levels});
  const ProFrame frame = {{{.size = 1024, .plus = first}, {.size = 512, .plus = second}, {.size = 512}}};
  const auto line = [](int channel, int bin, int db) {
    return Line{channel, bin, 50 * step_of(db), 3072, 512};
  };
  expect_lines(decode_pro(stream_of(2, mode_2, "1 10  0 111 0 1 0 0 0  00 0", {frame})),
               {line(0, 0, 77), line(0, 108, 76), line(0, 116, 70), line(1, 0, 80), line(1, 108, 73),
                line(1, 116, 73)});
}

TEST(BasePlusExclusive, TheHeaderMayShortenTheOverlap) {
  const DecodedWma decoded = decode_one(1, mode_2, "1 10  0 0 0 1 0 0 10  00 0", {.channels = {{{900}}}});
  const auto first_sound =
      std::ranges::find_if(decoded.samples, [](int32_t sample) { return std::abs(sample) > 1; });
  EXPECT_NEAR(first_sound - decoded.samples.begin(), 1024 - 128, 4);
}

// Intervals of 18 bins, each with its own value, in steps of 2 dB.
constexpr std::string_view overlay = "1 10  1 0 0 0 01 0 0  00 0";

// The only hole that is wide enough runs from bin 21 to bin 99. From bin 28 on the step is 84 dB.
const ProChannel core_with_hole = {sparse({{10, 5}, {20, 6}, {100, 7}}), 0, {0, 0, 0, -6}};
const BitBuilder hole_levels = coded({{0, 40}, {40, -50}, {78, 60}, {79, 70}}, false);
// The four intervals have the values 1, 1, 2 and 2.
const BitBuilder overlay_tile = bits_of("1  00 1 010 1 1  1").append(hole_levels);

std::vector<Line> filled_hole(int first_db, int other_db) {
  return {{0, 10, 5 * step},
          {0, 20, 6 * step},
          {0, 100, 7 * step_of(84)},
          {0, 21, 40 * step_of(90 + first_db)},
          {0, 61, -50 * step_of(84 + other_db)},
          {0, 99, 60 * step_of(84 + other_db)}};
}

TEST(BasePlusOverlay, FillsTheWideHoles) {
  expect_lines(decode_one(1, mode_2, overlay, {.channels = {core_with_hole}, .plus = overlay_tile}),
               filled_hole(-2, -4));
  // One value of 3 for all, which comes with the levels; the tile repeats the parameters.
  const BitBuilder tile = bits_of("1  0 1 1 01 1  1 011").append(hole_levels);
  expect_lines(
      decode_one(1, mode_2, "1 10  1 1 0 0 00 0 1  00 0", {.channels = {core_with_hole}, .plus = tile}),
      filled_hole(-6, -6), 2);
}

TEST(BasePlusOverlay, AHoleMustBeOneInBothChannelsOfAPair) {
  const ProSubframe subframe = {.channels = {{sparse({{100, 7}})}, {sparse({{50, 9}})}},
                                .groups = {{.members = 3, .transform = GroupTransform::sum_difference}},
                                .plus = bits_of("1  1 1  1").append(coded({{50, 30}}, false)).flag(false)};
  expect_lines(decode_one(2, mode_2, overlay, subframe), {{0, 100, 7 * step},
                                                          {1, 100, 7 * step},
                                                          {0, 50, -9 * step},
                                                          {1, 50, 9 * step},
                                                          {0, 51, 30 * step},
                                                          {1, 51, 30 * step}});
}

// The higher bands go down by 2. Two new peaks in quantiser 1, 2 and 401 bins above the last coded one: level
// 7 in the shape (-1/2, 1), and level -2 on one bin.
const BitBuilder two_peaks = bits_of("1 1011  01 01 11  001 1 0  01 11 00110001011  1111 0010 11 0  10 01 1");

std::vector<Line> with_peaks(std::vector<Line> lines, int first_bin, int first_db, int second_db) {
  const double first = 746193 * step_of(first_db) / 65536;
  lines.insert(lines.end(), {{0, first_bin, -first / 2},
                             {0, first_bin + 1, first},
                             {0, first_bin + 399, -155871 * step_of(second_db) / 65536}});
  return lines;
}

TEST(Peaks, LandOnTheirBinsInTheCoreAndInBothModes) {
  const ProChannel core = {sparse({{99, 20}})};
  expect_lines(
      decode_one(1, mode_3_without_base_plus, "1 100  00 0", {.channels = {core}, .plus = two_peaks}),
      with_peaks({{0, 99, 20 * step}}, 101, 88, 88), 3);
  const BitBuilder tile = flat_tile(bits_of("0").append(coded({{9, 30}}))).append(two_peaks);
  expect_lines(decode_one(1, mode_3, "1 110  0 0 0 1 0 0 0  00 0", {.channels = {core}, .plus = tile}),
               with_peaks({{0, 99, 20 * step}, {0, 109, 30 * step_of(88)}}, 101, 88, 88), 3);
  // Their interval has the value -1.
  expect_lines(decode_one(1, mode_3, "1 110  1 0 0 0 01 0 0  00 0",
                          {.channels = {core_with_hole}, .plus = joined({overlay_tile, two_peaks})}),
               with_peaks(filled_hole(-2, -4), 102, 86, 84), 3);
}

TEST(Peaks, AreFollowedIntoAShorterSubframe) {
  // The first peak is dropped and the second moves up by one; then a subframe needs the mask as it was sent.
  const BitBuilder moves = bits_of("1 1011  10 01 0  01 001  110 0");
  const ProFrame inaudible = {{{.channels = {{sparse({{99, 20}})}}, .quant_idx = 10, .plus = two_peaks}}};
  const ProFrame halves = {{{.size = 1024, .channels = {{sparse({{20, 3}})}}, .plus = moves},
                            {.size = 1024, .channels = {{sparse({{700, 40}})}}}}};
  expect_lines(decode_pro(stream_of(1, mode_3_without_base_plus, "1 100  00 0", {inaudible, halves})),
               {{0, 20, 3 * step, 4096, 1024},
                {0, 251, 258749 * step_of(88) / 65536, 4096, 1024},
                {0, 700, 40 * step, 5120, 1024}},
               3);
  EXPECT_NE(decode_pro(stream_of(1, mode_3_without_base_plus, "1 100  00 0", {halves})).result, ZWMAD_OK);
}

TEST(BasePlus, SurvivesDamagedTiles) {
  const BitBuilder tile = flat_tile(bits_of("110 0001001 100 001 00000011 01").append(coded({{9, 30}})));
  const WmaStream streams[] = {
      stream_of(1, mode_3, "1 110  0 0 0 1 0 0 0  00 0",
                {{{{.channels = {core_with_hole}, .plus = joined({tile, two_peaks, tile})}}}}),
      stream_of(
          2, mode_3, "1 110  1 0 0 0 01 0 0  00 0",
          {{{{.channels = {core_with_hole}, .plus = joined({overlay_tile, overlay_tile, two_peaks})}}}})};
  std::mt19937 random(1);
  for (int round = 0; round < 200; ++round) {
    WmaStream damaged = streams[round % 2];
    for (int flips = 0; flips < 3; ++flips) damaged.payloads[1][7 + random() % 24] ^= 1 << random() % 8;
    EXPECT_LE(decode_pro(damaged).frames(), 2 * 2048);
  }
}

}  // namespace
}  // namespace vemo::test
