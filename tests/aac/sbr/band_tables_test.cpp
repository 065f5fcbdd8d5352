#include "aac/sbr/band_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

namespace vemo::aac::sbr {
namespace {

bool rises_within(const Bands& bands, const Bands& range) {
  return std::ranges::is_sorted(std::span(bands.edges).first(bands.count + 1)) &&
         bands.first() == range.first() && bands.end() <= range.end();
}

// What the generator and the adjuster rely on for their indices.
bool is_sound(const BandTables& tables) {
  const Bands& high = tables.high;
  int covered = high.first();
  for (const Patch& patch : std::span(tables.patches).first(tables.patch_count)) {
    if (patch.target != covered || patch.source + patch.width > high.first()) return false;
    covered += patch.width;
  }
  return high.first() <= 32 && high.first() < high.end() && covered <= high.end() && high.end() <= 64 &&
         rises_within(high, high) && rises_within(tables.low, high) && rises_within(tables.noise, high) &&
         rises_within(tables.limiter, high) && tables.low.end() == high.end() &&
         tables.noise.end() == high.end();
}

TEST(SbrBandTables, EveryHeaderGivesSoundTablesOrNone) {
  for (int rate_index = 0; rate_index < 12; ++rate_index) {
    int accepted = 0;
    for (int code = 0; code < 1 << 14; ++code) {
      const auto field = [&](int shift, int mask) { return static_cast<uint8_t>(code >> shift & mask); };
      const BandFields fields = {field(0, 15), field(4, 15), field(8, 7),
                                 field(11, 3), field(13, 1), static_cast<uint8_t>(code / 3 % 4)};
      const auto tables = derive_band_tables(rate_index, fields, code / 5 % 4);
      if (!tables) continue;
      ++accepted;
      ASSERT_TRUE(is_sound(*tables)) << rate_index << ", " << code;
      // The other scales must end where the linear one does.
      if (const auto linear =
              derive_band_tables(rate_index, {fields.start_freq, fields.stop_freq, 0, 0, 0}, 0)) {
        ASSERT_EQ(tables->high.end(), linear->high.end()) << rate_index << ", " << code;
      }
    }
    EXPECT_EQ(accepted > 0, rate_index < 9) << rate_index;
  }
}

// The rates' limits and the band ranges that follow from them.
TEST(SbrBandTables, RangesAndLimits) {
  struct Case {
    const char* what;
    int rate_index;  // of the output rate
    BandFields fields;
    int first;  // kx, or -1 for a header that fails
    int end;    // kx + M
    int noise_bands;
  };
  // Linear scale, so that the ranges are easy to see: fields start, stop, crossover, 0, alter scale, noise.
  const Case cases[] = {
      {"44,100 Hz from the first start and stop", 4, {0, 0, 0, 0, 0, 2}, 8, 23, 3},
      {"no noise bands per octave give one", 4, {0, 0, 0, 0, 0, 0}, 8, 23, 1},
      {"three noise bands per octave over 2.6 octaves stop at five", 0, {0, 7, 0, 0, 0, 3}, 5, 31, 5},
      {"96,000 Hz: three times k0 = 31 is cut to 64, 33 bands", 0, {15, 15, 0, 0, 0, 2}, -1, 0, 0},
      {"44,100 Hz allows 35 bands", 4, {3, 9, 0, 0, 0, 2}, 12, 47, 4},
      {"44,100 Hz refuses 36", 4, {2, 9, 0, 0, 0, 2}, -1, 0, 0},
      {"48,000 Hz allows 32 bands", 3, {1, 8, 0, 0, 0, 2}, 9, 41, 4},
      {"48,000 Hz refuses 34", 3, {0, 8, 0, 0, 0, 2}, -1, 0, 0},
      {"32,000 Hz allows 48 bands", 5, {0, 11, 0, 0, 0, 2}, 10, 58, 5},
      {"32,000 Hz refuses 51", 5, {0, 12, 0, 0, 0, 2}, -1, 0, 0},
      {"12,000 Hz has no SBR", 9, {0, 0, 0, 0, 0, 2}, -1, 0, 0},
      {"the crossover may not reach the last master band", 0, {0, 0, 4, 0, 1, 2}, -1, 0, 0},
      {"pairs of bands: the crossover counts pairs", 0, {0, 0, 3, 0, 1, 2}, 11, 13, 1},
      // Six pairs would overshoot 10 bands: the first two narrow, and the table still ends at k2.
      {"pairs of bands that overshoot narrow from the bottom", 0, {0, 1, 2, 0, 1, 2}, 7, 15, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto tables = derive_band_tables(c.rate_index, c.fields, 0);
    ASSERT_EQ(tables.has_value(), c.first >= 0);
    if (!tables) continue;
    EXPECT_EQ(tables->high.first(), c.first);
    EXPECT_EQ(tables->high.end(), c.end);
    EXPECT_EQ(tables->noise.count, c.noise_bands);
    // Without limiter bands, one covers the whole range.
    EXPECT_EQ(tables->limiter.count, 1);
    EXPECT_EQ(tables->limiter.first(), c.first);
    EXPECT_EQ(tables->limiter.end(), c.end);
  }
}

}  // namespace
}  // namespace vemo::aac::sbr
