// The extension of one of the core's subframes.
#pragma once

#include "wma/frequency_ext/tile.h"

namespace vemo::wma::frequency_ext {

// Reads the tile's header and, channel by channel, its bands, which go straight into the coefficients.
Status zwmadp_freqex_dec_tile(Tile& tile);

}  // namespace vemo::wma::frequency_ext
