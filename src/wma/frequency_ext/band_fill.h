// Writing a band into the spectrum.
#pragma once

#include "wma/frequency_ext/tile.h"

namespace vemo::wma::frequency_ext {

// A channel's coefficients. They lose fraction bits when a new one would not fit.
struct Spectrum {
  std::span<int32_t> values;
  int frac_bits = 0;

  void make_room(int bits);
  // Goes back to more fraction bits, and saturates.
  void restore(int wanted_frac_bits);
};

// Where the bands of the current channel go, and how loud.
struct FillTarget {
  Spectrum& spectrum;
  std::span<int32_t> bins;            // all of it, or one half
  std::span<const fast_float> gains;  // of the scale bands
  fast_float tile_step{};             // unless 0, it divides the gains of bands that have only peaks
};

Status zwmadp_freqex_fill_noise(Tile& tile, const FillTarget& target, const Band& band,
                                const BandParams& params);

}  // namespace vemo::wma::frequency_ext
