// The codes of frequency extension whose figures come with the table set.
#pragma once

#include "wma/huffman_tree.h"

namespace vemo::wma::frequency_ext {

inline constexpr int zwmadp_tbl_g_i_fex_noise_len = 1024;
inline constexpr int noise_frac_bits = 27;

struct Codes {
  // Scales, one symbol each.
  Tree zwmadp_tbl_fex_sc1_delta;  // -32 to 64, and the escape
  Tree zwmadp_tbl_fex_sc1_set;    // these three: -16 to 16
  Tree zwmadp_tbl_fex_sc1_pred;
  Tree zwmadp_tbl_fex_sc1_tile;

  // Scales as runs and levels: by level, then by run.
  Tree zwmadp_tbl_fex_rl_a;  // 62 pairs and the escape
  Tree zwmadp_tbl_fex_rl_b;  // 57 pairs
  Tree zwmadp_tbl_fex_rl_c;  // 110 pairs
  Tree zwmadp_tbl_fex_rl_d;  // 29 pairs and the escape
  Tree zwmadp_tbl_fex_rl_e;  // 32 pairs and the escape

  // Scales of version 1. The first and the last symbol are escapes.
  Tree zwmadp_tbl_fex_v1_scale_delta;  // 108 symbols
  Tree zwmadp_tbl_fex_v1_scale_abs;    // 156 symbols

  const int32_t* zwmadp_tbl_fex_noise;  // its RMS is about 1
};

}  // namespace vemo::wma::frequency_ext
