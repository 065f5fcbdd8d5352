#pragma once

#include "wma/pro/plus_state.h"

namespace vemo::wma::base_plus {

struct zwmadp_bp_state {};

inline Status set_up(pro::zwmadp_plus_state& plus) {
  return plus.options.base_plus_enabled ? Status::unsupported : Status::ok;
}
inline void begin_frame(zwmadp_bp_state&) {}
inline Status read_header(zwmadp_bp_state&, BitInput&) { return Status::ok; }
inline Status read_core_peaks(pro::zwmadp_plus_state&) { return Status::ok; }
inline void restore_core_masks(pro::zwmadp_plus_state&) {}
inline Status zwmadp_plus_dec_base(pro::zwmadp_plus_state&) { return Status::ok; }

}  // namespace vemo::wma::base_plus
