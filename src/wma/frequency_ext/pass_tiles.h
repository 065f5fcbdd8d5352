// The scales and band parameters of the tiles of a pass.
#pragma once

#include "wma/frequency_ext/tile.h"

namespace vemo::wma::frequency_ext {

// Leaves a tile without bands and without parameters.
void zwmadp_chex_clr_fex_params_basic(TileInfo& info);

// Makes a tile's record the one at work.
void zwmadp_freqex_copy_tile_arrays(Tile& tile, const TileInfo& info);

// After the pass's header.
Status read_pass_tiles(Tile& tile);

}  // namespace vemo::wma::frequency_ext
