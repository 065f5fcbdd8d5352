// What opens the plus bits of a subframe.
#pragma once

#include "wma/pro/plus_state.h"

namespace vemo::wma::pro {

// Reads the header, if this is a subframe that has one, and starts the tiling of the subframe.
Status zwmadp_plus_dec_tile_hdr(zwmadp_plus_state& plus);

// Finds out whether a base-plus tile follows. The flag that says so is left for the tile.
void zwmadp_plus_peek_base_plus_bit(zwmadp_plus_state& plus);

// A number below `count` in truncated binary.
inline int zwmadp_freqex_get1_of_nvals(int count, BitInput& bits) {
  if (count < 2) return 0;
  const int width = ceil_log2(count);
  const int short_codes = (1 << width) - count;
  const int prefix = bits.number(width - 1);
  return prefix < short_codes ? prefix : 2 * prefix + bits.number(1) - short_codes;
}

}  // namespace vemo::wma::pro
