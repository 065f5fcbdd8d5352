/*
 * Reads the header fields of channel extension and derives from them the quantisers, scale codes
 * and limits that later decoding uses. Fields are read into a copy and stored only once the read
 * has been committed, so a failed read leaves the old ones whole. The derived values change only
 * if the configuration has no more bands than the stream allows. How a frame is divided into tiles
 * is read separately, first the mode and then, where the mode needs them, the split flags.
 */
#include "wma/channel_ext/global_params.h"

#include <numbers>

#include "wma/channel_ext/channel_ext.h"
#include "wma/pro/tile_header.h"

namespace vemo::wma::channel_ext {
namespace {

constexpr int32_t one = param_one;
constexpr int zwmadp_tbl_g_i_min_cx_bands_for_two_configs = 16;

// The squares of 1, 1.25, 1.5 and 1.75.
constexpr int32_t zwmadp_tbl_g_f_cx_adjust_scale_thresh_sq[] = {one, one / 16 * 25, one / 4 * 9,
                                                                one / 16 * 49};
constexpr int zwmadp_tbl_g_f_max_matrix_scale[] = {3, 5, 7, 9};

constexpr int zwmadp_tbl_g_chex_huff_scale_max_sym = 11;
constexpr int zwmadp_tbl_g_chex_huff_scale_max_bits = 4;
constexpr int zwmadp_tbl_g_chex_huff_scale_pred_max_sym = 12;
constexpr int zwmadp_tbl_g_chex_huff_scale_pred_max_bits = 6;

// The order is that of the bits, and later reads depend on earlier fields. A level index that is
// not read keeps its value from the header before, as the caller passes in a copy of the current
// fields.
void read_fields(pro::PlusMode plus_mode, GlobalFields& fields, BitInput& bits) {
  using pro::zwmadp_freqex_get1_of_nvals;
  read_band_config(plus_mode, fields.config, bits);
  fields.config_varies = bits.flag();
  fields.config.choice = zwmadp_freqex_get1_of_nvals(band_count_of(plus_mode, fields.config.index), bits);
  fields.choice_varies = bits.flag();
  fields.gain_form = bits.flag();
  fields.scale_threshold_index = bits.number(2);
  fields.normalisation = zwmadp_freqex_get1_of_nvals(3, bits);
  fields.matrix_scale_index = bits.number(2);
  fields.reverb_delay = zwmadp_freqex_get1_of_nvals(5, bits);
  // In mode 2 no bit is read here and angles are present.
  fields.no_angles = plus_mode == pro::PlusMode::tiled_v3 && bits.flag();
  fields.scale_level_index = bits.number(2);
  if (!fields.no_angles) fields.angle_level_index = bits.number(2);
  if (!fields.gain_form) fields.correlation_level_index = bits.number(2);
  fields.sum_coding = static_cast<SumCoding>(zwmadp_freqex_get1_of_nvals(4, bits));
}

// Its last level is `top`.
zwmadp_uniform_quant quantiser_up_to(double top, int levels) {
  // The quantiser's last level lies one step below its range, so the range is made a step longer.
  // For a top of 1 and 6 levels it is 1.2, with a step of 0.2.
  const auto range = static_cast<float>(top / (levels - 1) + top);
  return zwmadp_init_uniform_quant(static_cast<int32_t>(range * one), levels, levels);
}

void derive_params(const Codes& codes, GlobalParams& params) {
  const int scale = zwmadp_tbl_g_f_max_matrix_scale[params.matrix_scale_index];
  // A copy apart from the field, because a header that cannot be used still replaces the field but
  // must not change how the derived values are read.
  params.uses_gain_form = params.gain_form;
  params.scale_threshold = zwmadp_tbl_g_f_cx_adjust_scale_thresh_sq[params.scale_threshold_index];
  params.matrix_scale = scale * one;
  params.matrix_scale_inverse_square = 2 * one / (scale * scale);

  constexpr int scale_levels[] = {33, 50, 100, 200};
  const int levels = scale_levels[params.scale_level_index];
  // With 100 levels one low bit is sent plainly and with 200 two, so the part left for the tree
  // stays within 50 values.
  const int shift = std::max(params.scale_level_index - 1, 0);
  // A difference between two of n levels runs from -(n - 1) to n - 1, hence 2n - 1 symbols: 65 for
  // 33 levels.
  params.scale_quant = zwmadp_init_uniform_quant(5 * one, levels, 2 * levels - 1);
  params.absolute_scales = {codes.zwmadp_tbl_g_chex_huff_scale_dec, levels,
                            zwmadp_tbl_g_chex_huff_scale_max_sym, zwmadp_tbl_g_chex_huff_scale_max_bits,
                            shift};
  params.predicted_scales = {codes.zwmadp_tbl_g_chex_huff_scale_pred_dec, 2 * levels - 1,
                             zwmadp_tbl_g_chex_huff_scale_pred_max_sym,
                             zwmadp_tbl_g_chex_huff_scale_pred_max_bits, shift};

  constexpr int angle_levels[] = {5, 7, 9, 17};
  // The index gives 6, 11, 21 or 41 levels, in steps of 0.2 down to 0.025.
  params.correlation_quant = quantiser_up_to(1, (5 << params.correlation_level_index) + 1);
  // In the gain form the angle field holds an imaginary part of at most 1; otherwise it is a phase
  // up to pi, where 5 levels are pi / 4 apart.
  params.angle_quant = params.gain_form
                           ? quantiser_up_to(1, (5 << params.angle_level_index) + 1)
                           : quantiser_up_to(std::numbers::pi, angle_levels[params.angle_level_index]);
}

}  // namespace

int band_count_of(pro::PlusMode plus_mode, int config_index) {
  return (plus_mode == pro::PlusMode::tiled_v2 ? zwmadp_tbl_g_i_cx_bands_v2
                                               : zwmadp_tbl_g_i_cx_bands_v3)[config_index];
}

int finest_config(const pro::zwmadp_plus_state& plus) {
  // Mode 2 orders its codes differently: code 0 is configuration 4 with 20 bands, and code 1 is
  // configuration 0 with 4. In the other mode the code is the index itself.
  constexpr int configs_of_mode_2[] = {4, 0, 1, 2, 3, 5, 6, 7};
  const int code = static_cast<int>(plus.audio.stream.adv_opts2 >> 3 & 7);
  return plus.options.plus_mode == pro::PlusMode::tiled_v2 ? configs_of_mode_2[code] : code;
}

int max_band_count(const pro::zwmadp_plus_state& plus) {
  return band_count_of(plus.options.plus_mode, finest_config(plus));
}

void read_band_config(pro::PlusMode plus_mode, BandConfig& config, BitInput& bits) {
  config.index = bits.number(3);
  // Below 16 bands the flag is not in the stream, so the short circuit must not read it.
  config.two_configs =
      band_count_of(plus_mode, config.index) >= zwmadp_tbl_g_i_min_cx_bands_for_two_configs && bits.flag();
}

zwmadp_uniform_quant zwmadp_init_uniform_quant(int32_t range, int levels, int symbol_count) {
  const int32_t step = range / levels;
  const int32_t max = range - step;
  // The step is rounded down, which can push the division one index too far: range 10 with 4
  // levels has step 2 and max 8, giving 4, held to 3.
  return {step, max, levels, ceil_log2(levels), symbol_count, std::min((step / 2 + max) / step, levels - 1)};
}

Status read_global_params(pro::zwmadp_plus_state& plus) {
  GlobalParams& params = plus.chex->globals;
  GlobalFields fields = params;
  read_fields(plus.options.plus_mode, fields, plus.bits);
  WMA_TRY(plus.bits.commit());
  static_cast<GlobalFields&>(params) = fields;
  // Too many bands is not an error: the fields stay, but the derived values and are_new are left
  // as they were.
  if (band_count_of(plus.options.plus_mode, params.config.index) > max_band_count(plus)) return Status::ok;
  derive_params(plus.codes().chex, params);
  params.are_new = true;
  zwmadp_recon_proc& ring = plus.chex->ring;
  ring.span_start = ring.next_seq - ring.tiles_ahead;
  return Status::ok;
}

void read_tiling_mode(Tiling& tiling, BitInput& bits) {
  using enum TilingMode;
  // The bit 0 means by subframes, 11 by split flags and 10 fixed.
  tiling.mode = !bits.flag() ? by_subframes : bits.flag() ? by_split_flags : fixed;
}

Status read_split_flags(Tiling& tiling, BitInput& bits) {
  if (tiling.mode != TilingMode::by_split_flags) return Status::ok;
  for (bool& is_split : std::span(tiling.split_flags).first(tiling.split_count)) {
    const bool flag = bits.flag();
    // A split adds a tile, so it is refused when the unsplit tiles already reach the limit. Flags
    // read before the failure have been stored by then.
    if (flag && tiling.split_count >= tiling.split_limit) return bits.fail(Status::not_allowed);
    is_split = flag;
  }
  return bits.commit();
}

}  // namespace vemo::wma::channel_ext
