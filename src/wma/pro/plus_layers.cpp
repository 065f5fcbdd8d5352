/*
 * Runs the extension layers at three points of a lossy subframe: after its header, after the
 * core's levels and after the weighting. They share the state in plus_, whose bit input is opened
 * in after_header and read on by the later steps, so the three must be called in that order. A
 * reset raises the restart flags, and the end of a frame's last subframe lowers tile_restart.
 */
#include "wma/pro/plus_layers.h"

#include "wma/pro/tile_header.h"

namespace vemo::wma::pro {

Status PlusLayers::zwmadp_init_plus_alloc() {
  // The set-up calls below get nothing but plus_, so its pointers to the layer states must be in
  // place first.
  plus_.bp = &bp_;
  plus_.chex = &chex_;
  plus_.fex = &fex_;
  SubframeHeader& header = plus_.core.header;
  header.allows_lossless = !plus_.options.plus_v2;
  if (!header.plus.plus_bits.allocate(plus_bits_size(plus_.audio.stream, plus_.options)))
    return Status::no_memory;
  WMA_TRY(allocate_non_zero_masks(plus_));
  WMA_TRY(base_plus::set_up(plus_));
  if (plus_.options.recon_proc_used) WMA_TRY(channel_ext::set_up(plus_));
  return frequency_ext::set_up(plus_);
}

void PlusLayers::reset() { plus_.fresh_start = plus_.tile_restart = true; }

void PlusLayers::begin_frame() {
  frequency_ext::zwmadp_freq_ex_frm_init(plus_);
  base_plus::begin_frame(bp_);
}

Status PlusLayers::after_header() {
  zwmadp_freq_ex_set_ch_dep_grp(plus_, plus_.core.header.groups);
  zwmadp_freq_ex_zero_non_zero_mask(plus_.masks);
  plus_.bits = plus_.core.header.plus.zwmadp_init_plus_stream();
  WMA_TRY(zwmadp_plus_dec_tile_hdr(plus_));
  zwmadp_plus_peek_base_plus_bit(plus_);
  if (const int limit = bp_.header.overlap_limit; limit > 0 && plus_.tile.base_plus_coded) {
    // The limit counts hundredths of a second: 2 at 44100 Hz gives 882 samples.
    plus_.audio.subframe.overlap.limit = plus_.audio.stream.sample_rate * limit / 100;
  }
  return Status::ok;
}

Status PlusLayers::after_levels() {
  if (plus_.tile.base_plus_peeked) return Status::ok;
  WMA_TRY(base_plus::read_peaks(plus_));
  for (const int c : plus_.audio.subframe.channels()) {
    plus_.core.coded_end = std::max(plus_.core.coded_end, plus_.core.spectra[c].coded_end);
  }
  return Status::ok;
}

Status PlusLayers::after_weighting() {
  const PlusOptions& options = plus_.options;
  if (!plus_.tile.base_plus_peeked) base_plus::restore_scale_factors(plus_);

  // After a reset, the tiled forms pass over the layers until one frame has run to its end.
  const bool is_skipped = plus_.tables.switches.plus_skip || (options.plus_v2 && plus_.tile_restart);
  if (options.fex_v1) plus_.tile.fex_coded = true;
  if (!is_skipped) WMA_TRY(base_plus::zwmadp_plus_dec_base(plus_));

  bool no_cx = true;
  bool no_recon_fex = true;
  if (!is_skipped && plus_.has_bits()) {
    WMA_TRY(decode_extensions(no_cx, no_recon_fex));
  } else if (options.recon_proc_used) {
    frequency_ext::zwmadp_recon_proc_update_coding_fex_flag(plus_, false);
  }
  // Both flags are still true if the extensions were not decoded, and the tools are then told that
  // this subframe has no code for them.
  if (options.chex_enabled && no_cx) channel_ext::zwmadp_chex_set_no_code_cx(plus_);
  if (options.fex_enabled && no_recon_fex) channel_ext::zwmadp_chex_set_no_code_rfx(plus_);
  return plus_.bits.commit();
}

Status PlusLayers::decode_extensions(bool& no_cx, bool& no_recon_fex) {
  bool no_fex = true;
  WMA_TRY(channel_ext::zwmadp_plus_dec_cx(plus_, no_cx));
  WMA_TRY(frequency_ext::zwmadp_plus_dec_fex(plus_, no_fex));
  if (plus_.options.recon_proc_used) frequency_ext::zwmadp_recon_proc_update_coding_fex_flag(plus_, !no_fex);
  return frequency_ext::zwmadp_plus_dec_recon_fex(plus_, no_recon_fex);
}

void PlusLayers::end_subframe() {
  if (plus_.audio.subframe.last) plus_.tile_restart = false;
}

}  // namespace vemo::wma::pro
