// The time grid of a frame (ISO/IEC 14496-3, 4.6.18.3.3).
#pragma once

#include "aac/sbr/records.h"
#include "common/bit_reader.h"

namespace vemo::aac::sbr {

// False for borders that do not rise, or a pointer beyond them.
bool zaacd_sbr_grid(BitCursor& bits, const Header& header, Grid& grid);

}  // namespace vemo::aac::sbr
