// The masks of coded bins become, in place, masks of the bins that the extension fills.
#pragma once

#include "wma/frequency_ext/tile.h"

namespace vemo::wma::frequency_ext {

// Leaves those of the first `count` bits set that lay in a run of at least `width` clear ones.
void zwmadp_freqex_mark_holes(uint8_t* mask, int count, int width);

// Version 1: makes the mask of no dependency group that of the current channel's coefficients.
void mark_own_coefficients(Tile& tile);

// Sets the band's fill mask, if it starts among the core's coefficients.
void zwmadp_freqex_band_prepare(Tile& tile, Band& band);

// The bins that the band fills.
int zwmadp_freqex_count_band_bins(const Band& band);

// The start of the current channel's first hole, unless that is very low. Makes its fill mask the current
// one.
int zwmadp_freqex_first_hole_bin(Tile& tile);

}  // namespace vemo::wma::frequency_ext
