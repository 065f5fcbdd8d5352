/*
 * Reads the global parameters in two syntaxes that fill the same structure. Version 2 sends them
 * in groups, with separate readers for the coding and the reconstruction domain. Version 3 numbers
 * the fields and reads those whose bits are set in a mask, first in full and later as updates,
 * some of which are relative to the values already held. Values that are not sent mostly stay as
 * they were, so the structure must persist between calls, and the masks of one call steer later
 * ones.
 */
#include "wma/frequency_ext/global_params.h"

#include "wma/frequency_ext/bins.h"

namespace vemo::wma::frequency_ext {
namespace {

// clang-format off
constexpr Preset presets[] = {
    {1,1,1,1, 1,1,1,1, { 0, -1}}, {1,1,1,0, 1,1,1,0, { 1, -1}}, {1,1,0,0, 1,1,1,0, { 2, -1}},
    {1,1,1,1, 0,1,1,1, {12, 25}}, {1,1,0,1, 0,1,1,1, {13, 26}}, {1,1,1,1, 0,1,0,0, {-1, 24}},
    {1,1,1,0, 0,1,0,0, {14,  0}}, {1,1,0,0, 0,1,0,0, {15, 27}}, {1,1,1,1, 0,0,0,0, {-1,  2}},
    {1,1,1,0, 0,0,0,0, {-1,  1}}, {1,1,0,1, 0,0,0,0, {-1, 28}}, {1,1,0,0, 0,0,0,0, {-1, 29}},
    {1,0,0,0, 0,0,0,0, {-1, 30}}, {0,0,0,0, 0,1,0,0, {-1, 31}}};
// clang-format on

int read_scale_step(BitInput& bits) { return bits.flag() ? coarse_scales : fine_scales; }

// The count is 1 to 4. With the flag clear it keeps its former value.
void read_extension(zwmadp_fex_gparams& params, BitInput& bits) {
  params.ext_flag = bits.flag();
  if (params.ext_flag) params.ext_count = bits.number(2) + 1;
}

// Needs preset_mode to be read already, as that selects between separate flags and the two lists.
void read_preset(zwmadp_fex_gparams& params, BitInput& bits) {
  params.preset = nullptr;
  if (params.preset_mode == PresetMode::none) {
    // A braced list is evaluated from left to right, so the flags are read in the order of
    // ModeFlags. Arguments in parentheses would not guarantee that.
    params.preset_flags = {bits.flag(), bits.flag(), bits.flag(), bits.flag()};
    return;
  }
  int code = bits.number(2);
  const bool is_short = params.preset_mode == PresetMode::short_list;
  // Code 3 is an escape to a longer code: 12 to 15 in the short list, 24 to 31 in the long one. An
  // extra value of 1 gives 13 or 25.
  if (code == 3) code = is_short ? 12 + bits.number(2) : 24 + bits.number(3);
  // Every code has its preset.
  params.preset =
      std::ranges::find(presets, code, [&](const Preset& preset) { return preset.codes[is_short ? 0 : 1]; });
}

Status zwmadp_freqex_dec_basic_params(zwmadp_fex_gparams& params, BitInput& bits) {
  read_extension(params, bits);
  params.param_a = bits.number(2);
  params.param_b = bits.number(2);
  params.preset_mode = static_cast<PresetMode>(read_one_of_three(bits));
  // The long list sends neither of these two, which then keep their values.
  if (params.preset_mode != PresetMode::long_list) {
    params.param_c = bits.flag();
    params.param_d = bits.number(2);
  }
  // Lowers the top in steps of 1 kHz: with a nyquist of 24000, a value of 3 puts the cut-off's
  // range at 20000 to 21000 Hz. A large value can take it to 0 or below, which is refused.
  const int top = params.nyquist - 1000 * read_continued(2, bits);
  params.cutoff_freq = zwmadp_freq_ex_inv_quant_cter(0, 1, top - 1000, top);
  return params.cutoff_freq > 0 ? Status::ok : bits.fail(Status::failed);
}

void zwmadp_freqex_dec_mode_params(zwmadp_fex_gparams& params, BitInput& bits) {
  params.code_mode = read_scale_step(bits);
  params.mv_bins_idx = bits.number(3);
  read_preset(params, bits);
}

// The fields of version 3, in the order of the stream and of the masks' bits. The last six differ by domain.
enum class Field : uint8_t {
  // A field's position is its bit, so this one is bit 0 and `layout` bit 11. Reordering them would
  // change the syntax; `preset` in particular has to follow the mode that it depends on.
  mv_bins,
  preset_mode,
  preset,
  param_c,
  param_d,
  param_a,
  param_b,
  extension,
  param_e,
  code_mode,
  slope_table,
  layout,
  start_freq,
  cutoff_freq,
  param_f,
  // From here to v1_style a bit has one meaning in the coding domain and another, or none, in
  // reconstruction.
  start_fixed_or_recon_flag,
  start_param_or_recon_bands,
  param_g_or_end_freq,
  stop_flag_or_recon_mode,
  param_h,
  v1_style,
  count
};
constexpr uint32_t all_fields = low_mask(static_cast<int>(Field::count));

// Reads a chosen set of fields into the parameters. In an update, layouts, frequencies and the
// count of recon bands have other, shorter forms that may keep the present value; the remaining
// fields are coded alike in both cases.
class FieldReader {
 public:
  FieldReader(zwmadp_fex_gparams& params, BitInput& bits, bool is_update, bool code_bs_coded)
      : params_(params), bits_(bits), is_update_(is_update), code_bs_coded_(code_bs_coded) {}

  Status read(uint32_t fields) {
    // Takes the lowest bit first and clears it: a mask of 5 reads mv_bins, then preset. Stops at
    // the first field that fails.
    for (; fields != 0; fields &= fields - 1) WMA_TRY(read(static_cast<Field>(std::countr_zero(fields))));
    return Status::ok;
  }

 private:
  Status read(Field field) {
    // clang-format off
    switch (field) {
      case Field::mv_bins:     params_.mv_bins_idx = bits_.number(3); break;
      case Field::preset_mode: params_.preset_mode = static_cast<PresetMode>(read_one_of_three(bits_)); break;
      case Field::preset:      read_preset(params_, bits_); break;
      case Field::param_c:     params_.param_c = bits_.flag(); break;
      case Field::param_d:     params_.param_d = bits_.number(2); break;
      case Field::param_a:     params_.param_a = bits_.number(2); break;
      case Field::param_b:     params_.param_b = bits_.number(2); break;
      case Field::extension:   read_extension(params_, bits_); break;
      case Field::param_e:     params_.param_e = bits_.flag(); break;
      case Field::code_mode:   params_.code_mode = read_scale_step(bits_); break;
      case Field::slope_table: params_.shape.slope_table = bits_.flag(); break;
      case Field::layout:      return read_layout();
      case Field::start_freq:  return read_start();
      case Field::cutoff_freq: params_.cutoff_freq = read_frequency(params_.cutoff_freq, true); break;
      case Field::param_f:     params_.param_f = bits_.flag(); break;
      // Bits 15 to 20, whose meaning depends on the domain.
      default:                 params_.domain == Domain::coding ? read_coding(field) : read_recon(field);
    }
    // clang-format on
    return Status::ok;
  }

  void read_coding(Field field) {
    // clang-format off
    switch (field) {
      case Field::start_fixed_or_recon_flag:  params_.start_fixed = bits_.flag(); break;
      case Field::start_param_or_recon_bands: params_.start_param = bits_.number(3); break;
      case Field::param_g_or_end_freq:        params_.param_g = bits_.number(3); break;
      case Field::stop_flag_or_recon_mode:    params_.stop_flag = bits_.flag(); break;
      case Field::param_h:                    params_.param_h = read_one_of_three(bits_); break;
      default:
        params_.v1_style = bits_.flag();
        // The index is present only if the style has just been switched on; otherwise the old one
        // stays.
        if (params_.v1_style) params_.scale_bins_idx = bits_.number(3);
    }
    // clang-format on
  }

  void read_recon(Field field) {
    // clang-format off
    switch (field) {
      case Field::start_fixed_or_recon_flag:  params_.recon_flag = bits_.flag(); break;
      case Field::start_param_or_recon_bands: read_recon_bands(); break;
      case Field::param_g_or_end_freq:        params_.end_freq = read_frequency(params_.end_freq, true); break;
      case Field::stop_flag_or_recon_mode:    params_.recon_mode = read_scale_step(bits_); break;
      // The two highest bits stand for nothing in this domain and take no bits from the stream.
      default:                                break;
    }
    // clang-format on
  }

  Status read_layout() {
    BandShape& shape = params_.shape;
    if (bits_.flag()) return zwmadp_freqex_dec_band_layout(params_.count_width, shape, bits_);
    // Only an update spends a second flag here. If that is clear, the band count stays and just
    // the two size flags are reset.
    if (!is_update_ || bits_.flag()) return zwmadp_freqex_dec_num_bands(params_.count_width, shape, bits_);
    shape.flat_sizes = shape.explicit_sizes = false;
    return Status::ok;
  }

  int read_frequency(int previous, bool from_top) {
    // An update starts with a flag for a full value. Without it a second flag selects a change of
    // 250 to 1000 Hz, so from 16000 a coded 2 leads to 16750 or 15250; with both clear the value
    // is kept.
    if (!is_update_ || bits_.flag()) {
      const int coded = zwmadp_freqex_dec_freq(bits_);
      return from_top ? params_.nyquist - coded : coded;
    }
    if (!bits_.flag()) return previous;
    return saturating_add(previous, with_sign(250 * (bits_.number(2) + 1), bits_));
  }

  Status read_start() {
    const int start = read_frequency(params_.start_freq, false);
    // A negative change can pass below 0. The check comes before the store, so a failure leaves
    // the old start in place.
    if (start < 0) return bits_.corrupt();
    params_.start_freq = start;
    return Status::ok;
  }

  void read_recon_bands() {
    // A full read with a clear flag gives 0 bands, and so does an update for which the field is
    // not sent. An update that sends a clear flag keeps the count.
    const bool is_sent = !is_update_ || code_bs_coded_;
    if (is_sent && bits_.flag()) {
      params_.recon_bands = bits_.number(params_.count_width) + 1;
    } else if (!is_sent || !is_update_) {
      params_.recon_bands = 0;
    }
  }

  zwmadp_fex_gparams& params_;
  BitInput& bits_;
  bool is_update_;
  bool code_bs_coded_;
};

// A flag for each bit of the set, the lowest first.
uint32_t read_subset(uint32_t set, BitInput& bits) {
  uint32_t subset = 0;
  // Bits outside the set cost nothing: for a set of 10, the flags 1 and 0 yield 2.
  for (; set != 0; set &= set - 1) subset |= bits.read(1) << std::countr_zero(set);
  return subset;
}

}  // namespace

ParamGroups zwmadp_freqex_dec_group_flags(BitInput& bits) {
  const int code = bits.number(2);
  if (code == 0) return all_groups;
  if (code == 1) return {.layout = true};
  const bool has_mode = bits.flag();
  // Code 2 means one group, mode if the flag is set and frequency if not. Code 3 means layout and
  // frequency, with mode added by the flag. The basic group comes only with code 0.
  return {.layout = code == 3, .frequency = code == 3 || !has_mode, .mode = has_mode};
}

Status zwmadp_freqex_dec_coding_global_param(zwmadp_fex_gparams& params, ParamGroups groups, BitInput& bits) {
  if (groups.basic) {
    params.v1_style = bits.flag();
    WMA_TRY(zwmadp_freqex_dec_basic_params(params, bits));
  }
  if (groups.layout) {
    params.shape.slope_table = bits.flag();
    // Stored inverted: a clear bit means simple bands.
    params.simple_bands = !bits.flag();
  }
  if (groups.frequency) {
    params.start_fixed = bits.flag();
    if (params.start_fixed) {
      params.stop_flag = bits.flag();
    } else {
      params.start_freq = zwmadp_freqex_dec_freq(bits);
    }
    // The narrowest hole is left out only when the start is fixed and holes are not filled.
    if (!params.start_fixed || params.stop_flag) params.start_param = bits.number(2);
  }
  if (groups.mode) {
    // Relies on v1_style, which may stem from an earlier call if the basic group is not in this
    // one.
    if (params.v1_style) params.scale_bins_idx = bits.number(3);
    zwmadp_freqex_dec_mode_params(params, bits);
  }
  return bits.commit();
}

Status zwmadp_freqex_dec_recon_global_param(zwmadp_fex_gparams& params, ParamGroups groups, BitInput& bits) {
  if (groups.basic) WMA_TRY(zwmadp_freqex_dec_basic_params(params, bits));
  if (groups.layout) {
    params.shape.slope_table = bits.flag();
    WMA_TRY(bits.flag() ? zwmadp_freqex_dec_band_layout(params.count_width, params.shape, bits)
                        : zwmadp_freqex_dec_num_bands(params.count_width, params.shape, bits));
  }
  if (groups.frequency) {
    // Cleared first, so a clear flag switches these bands off while their other parameters remain.
    params.recon_bands = 0;
    if (bits.flag()) {
      params.recon_flag = bits.flag();
      params.recon_bands = bits.number(params.count_width) + 1;
      params.end_freq = zwmadp_freqex_dec_freq(bits);
      params.recon_mode = read_scale_step(bits);
    }
    params.start_freq = zwmadp_freqex_dec_freq(bits);
  }
  if (groups.mode) zwmadp_freqex_dec_mode_params(params, bits);
  return bits.commit();
}

Status zwmadp_freqex_dec_global_param_v3(zwmadp_fex_gparams& params, Selector selector, BitInput& bits,
                                         bool code_bs_coded) {
  // Only `all` reads fields in their full form, since there are no earlier values to build on.
  FieldReader fields(params, bits, selector != Selector::all, code_bs_coded);
  switch (selector) {
    case Selector::all: WMA_TRY(fields.read(all_fields)); [[fallthrough]];
    // One flag for each field, then one more for each field chosen here, so changed_mask is a
    // subset of update_mask. The cases fall through because the full read is followed by both
    // masks.
    case Selector::both_masks: params.update_mask = read_subset(all_fields, bits); [[fallthrough]];
    case Selector::changed_mask: params.changed_mask = read_subset(params.update_mask, bits); break;
    // With an update mask of 7 and a changed mask of 2, this reads the fields of 5 and
    // subframe_update the one of 2.
    case Selector::frame_update: WMA_TRY(fields.read(params.update_mask & ~params.changed_mask)); break;
    case Selector::subframe_update: WMA_TRY(fields.read(params.changed_mask)); break;
  }
  return bits.commit();
}

}  // namespace vemo::wma::frequency_ext
