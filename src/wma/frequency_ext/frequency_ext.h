// What the Pro decoder asks of frequency extension, which rebuilds the top of the spectrum, and holes below
// it, from noise and from copies of lower bins.
#pragma once

#include "wma/frequency_ext/state.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::channel_ext {
struct zwmadp_chex_tile;
}

namespace vemo::wma::frequency_ext {

// After the ring's set-up.
Status set_up(pro::zwmadp_plus_state& plus);
void zwmadp_freq_ex_frm_init(pro::zwmadp_plus_state& plus);

inline void zwmadp_freqex_switch_fex_domain(pro::zwmadp_plus_state& plus, Domain domain) {
  plus.fex->domain = domain;
}

// The tile header's part: switches to the domain and reads all of its global parameters.
Status read_global_params(pro::zwmadp_plus_state& plus, Domain domain);

// For base-plus peaks: whether the extension of the coding domain starts at a fixed frequency.
inline bool has_fixed_start(const pro::zwmadp_plus_state& plus) {
  return plus.fex->params[static_cast<int>(Domain::coding)].start_fixed;
}

// Extends the current subframe. Clears `top_is_left` if it has done so up to the cut-off.
Status zwmadp_plus_dec_fex(pro::zwmadp_plus_state& plus, bool& top_is_left);

// With recon_proc_used, once for each subframe: tells the ring's tiles whether their top is there already.
void zwmadp_recon_proc_update_coding_fex_flag(pro::zwmadp_plus_state& plus, bool is_fex_coded);

// Reads the parameters of the ring's pass.
Status zwmadp_plus_dec_recon_fex(pro::zwmadp_plus_state& plus, bool& nothing_coded);

// Extends a channel's spectrum of a tile of that pass; the tiles and their channels must come in order. A
// channel that follows another takes the top of that one's spectrum, `followed`.
Status zwmadp_chex_recon_recon_fex(pro::zwmadp_plus_state& plus, int channel,
                                   const channel_ext::zwmadp_chex_tile& ring_tile,
                                   std::span<int32_t> spectrum, int frac_bits,
                                   std::span<const int32_t> followed = {});

}  // namespace vemo::wma::frequency_ext
