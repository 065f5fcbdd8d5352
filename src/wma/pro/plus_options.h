// Which extension layers, together called the plus layer, a Pro stream has.
#pragma once

#include "wma/stream_params.h"

namespace vemo::wma::pro {

struct PlusOptions {
  int plus_mode = 0;     // 0 to 3, also called the plus version
  bool fex_v1 = false;   // mode 1, the simple form: frequency extension and nothing else
  bool plus_v2 = false;  // modes 2 and 3, the tiled form

  // What the stream may use.
  bool plus_present = false;  // frequency extension in the coding domain
  bool fex_enabled = false;   // ... in the reconstruction domain
  bool chex_enabled = false;
  bool base_plus_enabled = false;

  bool recon_proc_used = false;  // the output goes through the tile ring
  bool fex_in_frame = false;     // the non-zero masks are kept
};

// The channels that come out of channel extension.
ChannelLayout zwmadp_adjust_ch_for_cx(uint32_t adv_opts, uint32_t adv_opts2, ChannelLayout coded);

// `decoded` is the result of the above. Status::unsupported for more than two channels in the tiled form.
Status zwmadp_init_plus_params(uint32_t adv_opts, ChannelLayout decoded, PlusOptions& options);

// The bytes that a subframe's field of plus bits may take.
uint64_t plus_bits_size(const StreamParams& stream, const PlusOptions& options);

}  // namespace vemo::wma::pro
