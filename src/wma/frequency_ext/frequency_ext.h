// What the Pro decoder asks of frequency extension.
#pragma once

#include "wma/pro/plus_state.h"

namespace vemo::wma::frequency_ext {

enum class Domain : uint8_t { coding, reconstruction };

struct State {};

inline Status set_up(pro::zwmadp_plus_state&) { return Status::ok; }
inline void zwmadp_freq_ex_frm_init(pro::zwmadp_plus_state&) {}

// The tile header's part: switches to the domain and reads all of its global parameters.
inline Status read_global_params(pro::zwmadp_plus_state&, Domain) { return Status::unsupported; }

// For base-plus peaks: whether the extension of the coding domain starts at a fixed frequency.
inline bool has_fixed_start(const pro::zwmadp_plus_state&) { return false; }

inline Status zwmadp_plus_dec_fex(pro::zwmadp_plus_state&, bool& /*nothing_coded*/) { return Status::ok; }
inline Status zwmadp_plus_dec_recon_fex(pro::zwmadp_plus_state&, bool& /*nothing_coded*/) {
  return Status::ok;
}

// With recon_proc_used, once for each subframe.
inline void zwmadp_recon_proc_update_coding_fex_flag(pro::zwmadp_plus_state&, bool /*is_fex_coded*/) {}

}  // namespace vemo::wma::frequency_ext
