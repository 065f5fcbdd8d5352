// The bands of the extension, and what is sent for each.
#pragma once

#include <cstdint>
#include <span>

#include "wma/fast_float.h"

namespace vemo::wma::frequency_ext {

inline constexpr int zwmadp_tbl_g_iFexMaxNoiseBandSize = 769;

// A parameter band: one or more scale bands, each with its own level, that are filled in the same way.
struct Band {
  int index = 0;
  int start = 0;
  int size = 0;
  int first_scale = 0;
  int scale_count = 0;
  bool is_hole = false;                // it was cut out of a gap between the core's coefficients
  const uint8_t* fill_mask = nullptr;  // the bins of the spectrum that it may write; null for all
};

enum class BandMode : uint8_t { copy, noise, peaks_and_noise, peaks };

// To which the magnitudes of the source are raised.
enum class Exponent : uint8_t { root, linear, square };

// As constructed, those of a band for which none are sent.
struct BandParams {
  BandMode mode = BandMode::noise;
  Exponent exponent = Exponent::linear;
  bool is_negated = false;
  bool is_reversed = false;
  int vector = 0;  // the motion vector: where the source lies

  // Of the noise between peaks.
  int second_vector = 0;
  fast_float noise_gain{};
};

// What the values sent for a set of scales are relative to.
enum class ScaleMode : uint8_t {
  from_base_level,  // the band before; for the first, the level just below the extension
  absolute,         // the band before; the first stands alone
  from_earlier_tile,
  interpolated,  // the same, but a value may be the marker
  from_first_channel,
  plain,  // nothing: gains for the bands below the extension
  none,   // the tile has no scales
};

// In place of a scale that lies between those of the tiles before and after.
inline constexpr int32_t interpolation_marker = 32767;

struct ScaleSet {
  ScaleMode mode = ScaleMode::none;
  std::span<int32_t> values;
};

}  // namespace vemo::wma::frequency_ext
