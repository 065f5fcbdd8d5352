// The written streams are decoded, and their samples transformed again.
#include "wma/frequency_ext/streams.h"

#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

namespace vemo::test {
namespace {

using Bins = std::vector<double>;
using BinSpan = std::span<const double>;

// Where the output has settled, and a frame of it begins.
constexpr int steady_frame = 2 * 2048 + 1024;
constexpr double silence = 35;  // dB; what the rounding of samples leaves is about 20

// Just over the lower half of the MDCT of a block, in the decoder's units.
Bins spectrum_of(const DecodedWma& decoded, int channel = 0, int start = steady_frame, int size = 2048) {
  std::vector<double> cosine(8 * size);
  // One table of a full period serves twice: read three quarters of a turn ahead it gives the sine
  // window, and at the products of odd numbers the cosines of the transform. The mask used there
  // in place of a remainder needs size to be a power of two.
  for (int i = 0; i < 8 * size; ++i) cosine[i] = std::cos(std::numbers::pi * i / (4 * size));
  Bins bins(size / 2 + size / 16);
  for (int n = 0; n < 2 * size; ++n) {
    // The window covers 2 * size samples from size / 2 before start; for the steady frame at 5120
    // that is from 4096. at() throws if the decoder gave too few samples.
    const double sample = decoded.samples.at((start - size / 2 + n) * decoded.channels + channel) *
                          cosine[(2 * n + 1 + 6 * size) % (8 * size)];
    for (int k = 0; k < std::ssize(bins); ++k)
      bins[k] -= sample * cosine[(2 * n + 1 + size) * (2 * k + 1) & (8 * size - 1)];
  }
  return bins;
}

double dot(BinSpan a, BinSpan b) { return std::inner_product(a.begin(), a.end(), b.begin(), 0.0); }

double level(BinSpan bins, int start, int count) {
  const BinSpan band = bins.subspan(start, count);
  return 10 * std::log10(dot(band, band) / count);
}

// The correlation of the bins from `start` with `count` of the core's, each reshaped.
double likeness(BinSpan bins, int start, int count, int source, int step = 1,
                double (*reshape)(double) = nullptr) {
  const Levels levels = fex_core_levels();
  Bins expected(count);
  for (int i = 0; i < count; ++i) {
    const double value = levels[source + step * i];
    // The reshaping sees magnitudes and the sign is put back afterwards, so that a square root
    // works for negative levels too.
    expected[i] = std::copysign(reshape ? reshape(std::abs(value)) : value, value);
  }
  const BinSpan band = bins.subspan(start, count);
  // Dividing by both lengths leaves a value from -1 to 1 that ignores the gain; near -1 means a
  // copy with its signs turned.
  return dot(band, expected) / std::sqrt(dot(band, band) * dot(expected, expected));
}

DecodedWma decode(const FexStream& stream, const wma::pro::TableSet& tables = stand_in_tables()) {
  DecodedWma decoded = decode_pro(stream.written(), tables);
  EXPECT_EQ(decoded.result, ZWMAD_OK);
  EXPECT_EQ(decoded.log, "");
  return decoded;
}

double v1_db(int index) { return index * 20 * 9 / 512.0; }

TEST(FrequencyExtension, Version1BandsHaveTheirLevelsAndShapes) {
  const Bins bins = spectrum_of(decode(v1_bands_stream()));
  EXPECT_GT(likeness(bins, 0, fex_core_end, 0), 0.9999);
  // The scales follow from the changes written, of 4 * n + 2 steps: 227, then 227 + 10, then 237 -
  // 2. The fourth band's peaks are at 233 and its noise 58 lower, at 175.
  EXPECT_NEAR(level(bins, 400, 91), v1_db(227), 0.02);
  EXPECT_NEAR(level(bins, 491, 91), v1_db(237), 0.02);
  EXPECT_NEAR(level(bins, 582, 91), v1_db(235), 0.02);
  EXPECT_LT(level(bins, 764, 50), silence);

  // A predicted source goes on where the last would have, had it covered the noise too.
  EXPECT_GT(likeness(bins, 400, 91, 10), 0.9999);
  EXPECT_LT(likeness(bins, 582, 91, 192, 1, std::sqrt), -0.9999);
  EXPECT_GT(likeness(bins, 673, 91, 283, 1, [](double x) { return x > 4 ? x : 0; }), 0.99);
  // The last band's source starts at bin 283, so its first 17 bins lie in the hole and noise alone
  // is measured there. With so few bins the tolerance has to be loose.
  EXPECT_NEAR(level(bins, 673, 17), v1_db(175), 3);
}

TEST(FrequencyExtension, SplitHalvesFillAroundTheCore) {
  const Bins bins = spectrum_of(decode(v1_halves_stream()));
  EXPECT_GT(likeness(bins, 0, fex_hole_start, 0), 0.9999);
  EXPECT_GT(likeness(bins, fex_hole_end, 100, fex_hole_end), 0.9999);
  // The noise of the two halves is expected to add in power, so energy is summed over the 100 bins
  // of the hole and the 364 above the core, then averaged over 464. The second half is 2 steps
  // lower, at 225.
  const double filled = 100 * std::pow(10, level(bins, fex_hole_start, 100) / 10) +
                        364 * std::pow(10, level(bins, 400, 364) / 10);
  EXPECT_NEAR(filled / 464 / (std::pow(10, v1_db(227) / 10) + std::pow(10, v1_db(225) / 10)), 1, 0.01);
}

TEST(FrequencyExtension, Version2SharesParametersAndPredictsScales) {
  const DecodedWma decoded = decode(v2_shared_stream());
  for (const int channel : {0, 1}) {
    const Bins bins = spectrum_of(decoded, channel);
    // Each scale after the first is a difference from the one before: 80, 80 + 3, 83 - 5, 78 + 0.
    // The bands fill bins 400 to 793.
    for (const auto [start, count, db] :
         {std::array{400, 65, 80}, {465, 66, 83}, {531, 131, 78}, {662, 132, 78}})
      EXPECT_NEAR(level(bins, start, count), db - 6 * channel, 0.02) << start;
    EXPECT_GT(likeness(bins, 400, 65, 391, -1), 0.9999);
    EXPECT_LT(level(bins, 794, 20), silence);
  }
}

TEST(FrequencyExtension, Version2MayFillOnlyTheCoresRange) {
  const Bins bins = spectrum_of(decode(v2_core_range_stream()));
  // The base level is that of the 152 bins before the first band, rounded to a step of 3 dB; the
  // noise is one step lower.
  const double expected = 3 * std::round(level(bins, 185 - 152, 152) / 3) - 3;
  EXPECT_NEAR(level(bins, fex_hole_start, 100), expected, 0.02);
  EXPECT_GT(likeness(bins, fex_hole_end, 100, fex_hole_end), 0.9999);
  // The second band runs from bin 337 to 488, so 89 bins of its noise lie past the core.
  EXPECT_NEAR(level(bins, fex_core_end, 89), expected, 0.02);
  EXPECT_LT(level(bins, 489, 300), silence);
}

TEST(FrequencyExtension, Version3GivesHolesTheirOwnBands) {
  const Bins bins = spectrum_of(decode(v3_holes_stream()));
  EXPECT_GT(likeness(bins, fex_hole_end, 100, fex_hole_end), 0.9999);
  EXPECT_NEAR(level(bins, 200, 50), 78, 0.02);
  EXPECT_NEAR(level(bins, 250, 50), 75, 0.02);
  EXPECT_GT(likeness(bins, 400, 115, 9, 1, [](double x) { return x > 6 ? x * x : 0; }), 0.9999);
  const auto peaks = std::count_if(&bins[400], &bins[515], [](double x) { return std::abs(x) > 1000; });
  // The scale holds for the peaks alone: adding 10 * log10(115 / peaks) turns the mean over 115
  // bins into the mean over the peaks.
  EXPECT_NEAR(level(bins, 400, 115) + 10 * std::log10(115.0 / peaks), 81, 0.02);
}

// A pass starts at a frame's second tile.
Bins ring_tile(const DecodedWma& decoded, int tile) {
  return spectrum_of(decoded, 0, steady_frame + 512 * (tile + 1), 512);
}

TEST(FrequencyExtension, RingExtendsAndWeightsTheTilesListed) {
  const DecodedWma decoded = decode(v2_ring_stream());
  // With an empty field the same core comes out unweighted, which gives the reference for the loss
  // of 6 dB.
  const DecodedWma core = decode({1, v2_ring_stream().adv_opts, {}});
  for (int tile = 0; tile < 4; ++tile) {
    SCOPED_TRACE(tile);
    const Bins bins = ring_tile(decoded, tile);
    EXPECT_NEAR(level(bins, 0, 69) - level(ring_tile(core, tile), 0, 69), tile == 1 ? 0 : -6, 0.02);
    if (tile == 1) {
      EXPECT_LT(level(bins, 139, 129), silence + 15);
    } else {
      EXPECT_NEAR(level(bins, 139, 129), 80, 0.02);
    }
  }
}

TEST(FrequencyExtension, RingInterpolatesScales) {
  const DecodedWma decoded = decode(v3_ring_stream());
  for (int tile = 0; tile < 4; ++tile) {
    const Bins bins = ring_tile(decoded, tile);
    // From the first tile to the last the scales move by equal steps of 3 dB: 81, 78, 75, 72 here,
    // and 81, 84, 87, 90 in the next band.
    EXPECT_NEAR(level(bins, 139, 70), 81 - 3 * tile, 0.02);
    EXPECT_NEAR(level(bins, 209, 70), 81 + 3 * tile, 0.02);
  }
}

TEST(FrequencyExtension, RingSetsLowBandsAlsoOfTilesThatItDoesNotExtend) {
  const DecodedWma decoded = decode(v3_ring_levels_stream());
  for (int tile = 0; tile < 4; ++tile) {
    const Bins bins = ring_tile(decoded, tile);
    EXPECT_NEAR(level(bins, 0, 70), 78, 0.02);
    // Whatever lies under the silence limit is raised to it, so one comparison serves the extended
    // tiles and the others.
    EXPECT_NEAR(std::max(level(bins, 139, 140), silence), tile < 2 ? 81 : silence, 0.02);
  }
}

TEST(FrequencyExtension, WithReconstructionOffOnlyTheCoreComesOut) {
  wma::pro::TableSet tables = stand_in_tables();
  tables.switches.reconstruction_off = true;
  for (const FexStream& stream : {v1_halves_stream(), v2_shared_stream(), v3_ring_stream()})
    EXPECT_EQ(decode(stream, tables).samples, decode({stream.channels, stream.adv_opts, {}}).samples);
}

TEST(FrequencyExtension, AFieldThatEndsEarlyIsCorrupt) {
  // The stream is a copy because its field is taken out and written again without the last bit.
  // Bits are read from the highest of a byte down.
  for (FexStream stream : all_fex_streams()) {
    const BitBuilder whole = std::exchange(stream.plus, {});
    for (size_t i = 0; i + 1 < whole.size(); ++i) stream.plus.put(whole.bytes()[i / 8] >> (7 - i % 8), 1);
    EXPECT_NE(decode_pro(stream.written(3)).log.find("corruption"), std::string::npos) << whole.size();
  }
}

// For the sanitizers. Random bits follow the damaged ones, so that the field does not just run out.
TEST(FrequencyExtension, SurvivesDamagedFields) {
  std::mt19937 random(1);
  for (const FexStream& stream : all_fex_streams()) {
    for (int round = 0; round < 25; ++round) {
      FexStream damaged = {stream.channels, stream.adv_opts, {}};
      // About one bit in 40 is flipped. The fixed seed makes a failing round repeatable.
      for (size_t i = 0; i < stream.plus.size(); ++i)
        damaged.plus.put(stream.plus.bytes()[i / 8] >> (7 - i % 8) ^ (random() % 40 == 0), 1);
      for (int i = 0; i < 20; ++i) damaged.plus.put(random(), 32);
      wma::pro::TableSet tables = stand_in_tables();
      tables.switches = {.frame_aligned_tiling = round % 5 == 0, .whole_band = round % 3 == 0};
      // Damage may cost output or spoil it; what must hold is that no more than the three frames
      // written come out.
      EXPECT_LE(decode_pro(damaged.written(3), tables).frames(), 3 * 2048U);
    }
  }
}

}  // namespace
}  // namespace vemo::test
