// The codes of channel extension whose figures come with the table set.
#pragma once

#include "wma/huffman_tree.h"

namespace vemo::wma::channel_ext {

struct Codes {
  Tree zwmadp_tbl_g_chex_huff_scale_dec;
  Tree zwmadp_tbl_g_chex_huff_scale_pred_dec;
};

}  // namespace vemo::wma::channel_ext
