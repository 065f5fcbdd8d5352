// Which extension layers, together called the plus layer, a Pro stream has.
#pragma once

#include "wma/stream_params.h"

namespace vemo::wma::pro {

// Also called the plus version. The tiled forms differ in their syntax and in their band tables.
enum class PlusMode : uint8_t {
  none,
  frequency_ext_v1,  // the simple form: frequency extension and nothing else
  tiled_v2,
  tiled_v3,
};

struct PlusOptions {
  PlusMode plus_mode = PlusMode::none;
  bool fex_v1 = false;   // PlusMode::frequency_ext_v1
  bool plus_v2 = false;  // either tiled form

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
