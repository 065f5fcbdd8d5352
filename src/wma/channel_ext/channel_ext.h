// What the Pro decoder asks of channel extension and of the tile ring.
#pragma once

#include "wma/channel_ext/global_params.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::channel_ext {

struct State {
  GlobalParams globals;
  Tiling tiling;
};

// With recon_proc_used.
inline Status set_up(pro::zwmadp_plus_state&) { return Status::unsupported; }
inline Status zwmadp_chex_init_sfrm_tiling_info(pro::zwmadp_plus_state&) { return Status::ok; }

// With chex_enabled.
inline Status zwmadp_chex_tile_init(pro::zwmadp_plus_state&) { return Status::ok; }
inline void zwmadp_chex_set_no_code_cx(pro::zwmadp_plus_state&) {}
// A tile header has brought usable global parameters. False if the state takes no parameters at present.
inline bool accept_global_params(pro::zwmadp_plus_state&) { return true; }

// With fex_enabled.
inline void zwmadp_chex_set_no_code_rfx(pro::zwmadp_plus_state&) {}

// For any stream with layers.
inline Status zwmadp_plus_dec_cx(pro::zwmadp_plus_state&, bool& /*nothing_coded*/) { return Status::ok; }
inline int zwmadp_chex_get_fex_ch(const pro::zwmadp_plus_state&, int channel) { return channel; }

}  // namespace vemo::wma::channel_ext
