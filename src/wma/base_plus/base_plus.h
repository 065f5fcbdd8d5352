// Base-plus: a second layer of coefficients, above those of the core or in the holes between them.
#pragma once

#include "wma/base_plus/state.h"

namespace vemo::wma::base_plus {

Status set_up(pro::zwmadp_plus_state& plus);
void begin_frame(zwmadp_bp_state& bp);

// Reads the subframe's tile, if it has one, and adds it to the core's weighted coefficients.
Status zwmadp_plus_dec_base(pro::zwmadp_plus_state& plus);

}  // namespace vemo::wma::base_plus
