// The parameters of base-plus. They come with the tile header, and some again with a frame's first tile.
#pragma once

#include <cstdint>
#include <span>

#include "wma/bit_input.h"

namespace vemo::wma::base_plus {

// Magnitudes by level, Q16, which go on in a straight line beyond their table.
struct NonLinearQuantiser {
  std::span<const int32_t> table;

  int64_t magnitude(uint32_t level) const;
};

// For a choice of 0 to 3.
NonLinearQuantiser zwmadp_base_plus_set_non_linear_quant(int choice);

// Base-plus continues the spectrum above the core's highest coefficient.
struct ExclusiveParams {
  int sf_table_idx = 0;
  bool bp_scale_first = false;  // before the channel transform
  bool bp_linear = true;
  NonLinearQuantiser nlq;  // unless bp_linear
  bool bp_sf_mask_tables = false;
  int sf_step = 1;  // dB
};

// Base-plus fills the holes that the core has left.
struct OverlayParams {
  bool ov_width_sel = false;   // a hole is 800 Hz wide at least, not 400
  bool ov_full_width = false;  // an interval is as wide as that, not half
  bool ov_idx_mode = false;    // one value holds for all intervals of a channel
  int ov_idx_div = 1;          // dB for each unit of a value
  bool ov_no_values =
      false;  // the values are not sent ahead but with each channel's levels, and are applied first
};

struct Header {
  bool bp_overlay = false;
  bool bp_params_new = false;   // each frame's first tile repeats the parameters
  bool bp_hdr_pending = false;  // the frame has had no tile yet
  int overlap_limit = 0;        // the longest transition between subframes, in units of 10 ms; 0 for any
  ExclusiveParams exclusive;
  OverlayParams overlay;
};

// Its part of the tile header.
Status read_header(Header& header, BitInput& bits);

// What a frame's first tile starts with, as part of an element.
void read_pending_header(Header& header, BitInput& bits);

// The codewords 0, 10, 110 and 111.
inline int read_one_of_four(BitInput& bits) {
  int value = 0;
  while (value < 3 && bits.flag()) ++value;
  return value;
}

}  // namespace vemo::wma::base_plus
