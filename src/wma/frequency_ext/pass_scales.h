// The scales of a tile of the ring, which may rest on those of the other tiles of its pass.
#pragma once

#include "wma/frequency_ext/tile.h"

namespace vemo::wma::frequency_ext {

// Gives the current channel the gains of tile `index`, whose base level has been set, and makes the values of
// its set absolute. The tiles before it have been through this.
Status resolve_pass_scales(Tile& tile, int index);

}  // namespace vemo::wma::frequency_ext
