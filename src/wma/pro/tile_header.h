// What opens the plus bits of a subframe.
#pragma once

#include "wma/pro/plus_state.h"

namespace vemo::wma::pro {

// Reads the header, if this is a subframe that has one, and starts the tiling of the subframe.
Status zwmadp_plus_dec_tile_hdr(zwmadp_plus_state& plus);

// Finds out whether a base-plus tile follows. The flag that says so is left for the tile.
void zwmadp_plus_peek_base_plus_bit(zwmadp_plus_state& plus);

// Truncated binary: the first `short_codes` numbers have one bit less than `width`.
inline int zwmadp_freqex_get_trunc_bin(int width, int short_codes, BitInput& bits) {
  const int prefix = bits.number(width - 1);
  return prefix < short_codes ? prefix : 2 * prefix + bits.number(1) - short_codes;
}

// A number below `count` in that code.
inline int zwmadp_freqex_get1_of_nvals(int count, BitInput& bits) {
  if (count < 2) return 0;
  const int width = ceil_log2(count);
  return zwmadp_freqex_get_trunc_bin(width, (1 << width) - count, bits);
}

}  // namespace vemo::wma::pro
