// The header of a tile, in its three versions. Each fills in the tile's settings.
#pragma once

#include "wma/frequency_ext/tile.h"

namespace vemo::wma::frequency_ext {

Status zwmadp_freqex_dec_v1_params(Tile& tile);
Status zwmadp_freqex_dec_tile_params_v2(Tile& tile);
Status zwmadp_freqex_dec_tile_params_v3(Tile& tile);

// For versions 2 and 3: the settings that follow from the global parameters.
Status adopt_global_params(Tile& tile);
// Reads nothing with a preset.
void zwmadp_freqex_dec_ch_mode_flags(Tile& tile);

// The narrowest hole that is filled in a spectrum of `size` bins, in steps of 150 Hz.
inline int hole_width(const Tile& tile, int size, int steps) {
  return steps == 0 ? 1 : std::max(2, size * 150 * steps / tile.params.nyquist);
}

}  // namespace vemo::wma::frequency_ext
