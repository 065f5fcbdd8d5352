#pragma once

#include "wma/pro/plus_state.h"

namespace vemo::wma::base_plus {

// Turns a tile's levels into coefficients: marks them in the non-zero masks, undoes their channel transform
// and scales them.
Status zwmadp_bp_dec_ch_grp_resid(pro::zwmadp_plus_state& plus);

}  // namespace vemo::wma::base_plus
