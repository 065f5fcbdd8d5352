// The scale factors of base-plus, in the core's bands or in finer ones.
#pragma once

#include <array>
#include <cstdint>

#include "wma/base_plus/header.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::base_plus {

inline constexpr std::array<int, 4> MAX_SF_BANDS_TBL = {28, 54, 89, 162};
inline constexpr int max_sf_bands = MAX_SF_BANDS_TBL.back();

// Band b runs from edges[b] up to edges[b + 1].
struct SfBands {
  int count = 0;
  std::array<int32_t, max_sf_bands + 1> edges{};
};

// For a subframe as long as the frame: no band is wider than the core's, and then than about 1600, 800 and
// 400 Hz.
std::array<SfBands, 4> zwmadp_init_sf_band_tables(const StreamParams& stream);

// The bands at a size level.
SfBands zwmadp_base_plus_get_sf_idx(const SfBands& whole_frame, int level);

using SfValues = std::array<int32_t, max_sf_bands>;

struct ScaleFactors {
  SfValues bp_sf{};
  int32_t bp_sf_max = 0;
  int bp_sf_size = 0;  // of the subframe that they were made for
  bool bp_sf_valid = false;
};

// Sets the bands of an exclusive tile, and reads the scale factors of its channels.
Status zwmadp_base_plus_dec_tile_sf(pro::zwmadp_plus_state& plus);

// Adds the signed levels of a run-level code to the values that their runs lead to, as part of an element.
struct EscapeWidths {
  int run;
  int level;
};
void add_run_levels(const RunLevelCode& code, EscapeWidths widths, std::span<int32_t> values, BitInput& bits);

}  // namespace vemo::wma::base_plus
