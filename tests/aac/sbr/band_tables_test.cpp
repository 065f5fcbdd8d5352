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

}  // namespace
}  // namespace vemo::aac::sbr
