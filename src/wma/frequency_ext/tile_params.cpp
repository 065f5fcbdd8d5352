/*
 * Turns the headers of versions 2 and 3 into the tile's settings. Both readers first update the
 * global parameters, which live in the shared state, then either hand over to the version 1 reader
 * or end in adopt_global_params, which derives bins and hole widths and commits the bits. While
 * global_params_pending is set, a header also carries a part for the whole frame; the first tile
 * clears the flag, and later ones rely on the is_v1_syntax it left in the settings.
 */
#include "wma/frequency_ext/tile_params.h"

namespace vemo::wma::frequency_ext {
namespace {

// Ends the first header of a frame.
void read_style(Tile& tile) {
  tile.fex.global_params_pending = false;
  // The bit is in the stream only with v1_style; otherwise nothing is read and the result is
  // false.
  tile.settings.is_v1_syntax = tile.params.v1_style && tile.bits.flag();
}

Status read_in_v1_style(Tile& tile) {
  // Must precede the call: the version 1 reader takes these two as the starting values that it
  // doubles.
  tile.fex.scale_bins = zwmadp_freq_ex_idx_2_scale_bins(tile.params.scale_bins_idx);
  tile.fex.mv_bins = zwmadp_freq_ex_idx_2_mv_bins(tile.params.mv_bins_idx);
  return zwmadp_freqex_dec_v1_params(tile);
}

// Whether the extension may reach down among the core's coefficients.
bool may_have_holes(const zwmadp_fex_gparams& params) { return !params.start_fixed || params.stop_flag; }

void set_hole_widths(Tile& tile) {
  const zwmadp_fex_gparams& params = tile.params;
  Settings& settings = tile.settings;
  settings.hole_widths_set = !tile.is_in_ring() && may_have_holes(params);
  // In tiled_v3 a start_param of 0 already means one step, where other modes get the width 1. One
  // step at 2048 bins and a nyquist of 22050 is 2048 * 150 / 22050 = 13 bins.
  const int steps = params.start_param + (tile.plus.options.plus_mode == pro::PlusMode::tiled_v3);
  settings.min_hole_width = settings.hole_widths_set ? hole_width(tile, tile.size, steps) : 0;
  settings.max_hole_band = hole_width(tile, tile.size, params.param_g + 1);
  settings.hole_split = static_cast<HoleSplit>(params.param_h);
}

}  // namespace

Status adopt_global_params(Tile& tile) {
  const zwmadp_fex_gparams& params = tile.params;
  if (params.preset_mode != PresetMode::none && !params.preset) return tile.bits.corrupt();
  Settings& settings = tile.settings;
  // Only a version 1 header can split the halves, and these settings may still hold its choice.
  settings.split_halves = false;
  settings.kind = static_cast<Kind>(params.param_a);
  settings.start_bin = tile.bin_of(params.start_freq);
  settings.cutoff_bin = tile.limited_bin_of(params.cutoff_freq);
  settings.extension_count = params.ext_flag ? params.ext_count : 0;
  settings.peak_threshold_index = params.param_d;
  settings.noise_hash = params.param_c;
  settings.stop_flag = params.stop_flag;
  settings.mv_bins = zwmadp_freq_ex_set_mv_bins(zwmadp_freq_ex_idx_2_mv_bins(params.mv_bins_idx));
  settings.mv_range_mode = params.param_b;
  set_hole_widths(tile);
  for (ChannelSettings& channel : tile.channel_settings()) {
    channel.start_at_coded_end = params.start_fixed;
    channel.shape = params.shape;
  }
  return tile.bits.commit();
}

void zwmadp_freqex_dec_ch_mode_flags(Tile& tile) {
  // With a preset the channels keep the flags they already have.
  if (tile.params.preset_mode != PresetMode::none) return;
  const ModeFlags& sent = tile.params.preset_flags;
  BitInput& bits = tile.bits;
  // A braced list is evaluated from left to right, which fixes the order of the bits. A flag that
  // is not enabled in `sent` takes no bit and is false.
  const ModeFlags flags = {sent.peaks && bits.flag(), sent.exponent && bits.flag(), sent.sign && bits.flag(),
                           sent.reverse && bits.flag()};
  for (ChannelSettings& channel : tile.channel_settings()) channel.flags = flags;
}

Status zwmadp_freqex_dec_tile_params_v2(Tile& tile) {
  zwmadp_fex_gparams& params = tile.params;
  Settings& settings = tile.settings;
  BitInput& bits = tile.bits;
  if (tile.fex.global_params_pending) {
    if (bits.flag())
      WMA_TRY(zwmadp_freqex_dec_coding_global_param(params, zwmadp_freqex_dec_group_flags(bits), bits));
    read_style(tile);
    // Needs the style just read: in version 1 syntax this bit belongs to read_frame_params.
    settings.shared_params = !settings.is_v1_syntax && tile.channel_count() > 1 && bits.flag();
  }
  if (settings.is_v1_syntax) return read_in_v1_style(tile);

  settings.recon_follows = may_have_holes(params) && bits.flag();
  zwmadp_freqex_dec_ch_mode_flags(tile);
  WMA_TRY(params.simple_bands ? zwmadp_freqex_dec_num_bands(params.count_width, params.shape, bits)
                              : zwmadp_freqex_dec_band_layout(params.count_width, params.shape, bits));
  return adopt_global_params(tile);
}

Status zwmadp_freqex_dec_tile_params_v3(Tile& tile) {
  BitInput& bits = tile.bits;
  const auto read = [&](Selector selector) {
    return zwmadp_freqex_dec_global_param_v3(tile.params, selector, bits);
  };
  bool has_all = false;
  if (tile.fex.global_params_pending) {
    if (bits.flag()) {
      constexpr Selector selectors[] = {Selector::changed_mask, Selector::both_masks, Selector::all};
      const Selector selector = selectors[read_one_of_three(bits)];
      // `all` makes both later reads, for the frame and for the subframe, unnecessary; the other
      // two selectors are still followed by them.
      has_all = selector == Selector::all;
      WMA_TRY(read(selector));
    }
    if (!has_all) WMA_TRY(read(Selector::frame_update));
    read_style(tile);
  }
  if (tile.settings.is_v1_syntax) return read_in_v1_style(tile);

  if (!has_all) WMA_TRY(read(Selector::subframe_update));
  zwmadp_freqex_dec_ch_mode_flags(tile);
  tile.settings.shared_params = tile.params.param_e;
  return adopt_global_params(tile);
}

}  // namespace vemo::wma::frequency_ext
