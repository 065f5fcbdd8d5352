/*
 * Turns a tile's levels into coefficients in place, in passes over each channel's coef array:
 * non-zero bins are marked, the channel transform is undone and the values are scaled by steps in
 * dB. Marking and scaling walk the bins through for_each_stretch, while the transform goes bin by
 * bin across the channels of a group and asks a predicate whether to touch the bin. The header
 * decides the order of transform and scaling, but marking comes first, because it needs the levels
 * as they were sent. A pass that fails ends the work with its status and leaves coef partly
 * changed.
 */
#include "wma/base_plus/residuals.h"

#include "wma/base_plus/state.h"
#include "wma/channel_ext/channel_ext.h"
#include "wma/pro/channel_transform.h"
#include "wma/pro/scaling.h"

namespace vemo::wma::base_plus {
namespace {

// With ov_no_values the levels are so much larger on their way through the transform.
constexpr int early_gain_db = 16;

// Calls visit(channel, interval, coefficients) for each stretch that the tile can have filled.
template <typename Visit>
Status for_each_stretch(pro::zwmadp_plus_state& plus, Visit visit) {
  const zwmadp_bp_state& bp = *plus.bp;
  const Interval top[] = {{bp.bp_start, plus.audio.subframe.size}};
  for (const int c : plus.audio.subframe.channels()) {
    // A derived channel is passed over, so its coefficients stay as they are.
    if (plus.core.spectra[c].is_derived) continue;
    for (const Interval& interval : bp.header.bp_overlay ? bp.channels[c].holes.intervals() : top) {
      WMA_TRY(visit(c, interval, plus.audio.ch_info[c].coef));
    }
  }
  return Status::ok;
}

Status mark_non_zero_bins(pro::zwmadp_plus_state& plus) {
  return for_each_stretch(plus, [&](int c, const Interval& interval, const int32_t* coef) {
    // Returning ok skips this stretch alone; the walk goes on with the next.
    if (!plus.audio.ch_info[c].coded || channel_ext::zwmadp_chex_get_fex_ch(plus, c) != c) return Status::ok;
    int& coded_end = plus.core.spectra[c].coded_end;
    pro::zwmadp_freqex_set_group(plus, c);
    for (int bin = interval.begin; bin < interval.end; ++bin) {
      if (coef[bin] == 0) continue;
      pro::zwmadp_freqex_set_non_zero_mask(plus.masks, bin);
      // An exclusive end, which is raised but not lowered: a last level at bin 299 takes an end of
      // 250 to 300.
      coded_end = std::max(coded_end, bin + 1);
    }
    plus.core.coded_end = std::max(plus.core.coded_end, coded_end);
    return Status::ok;
  });
}

// The rows are gathered in `results` first: each needs the old values of all planes, and writing
// in place would spoil the input of the next row. Sums wrap on overflow.
void transform_bin(const pro::zwmadp_ch_grp& group, bool is_plain, const Planes& planes, int bin) {
  std::array<Wrapping, max_channels> results{};
  if (is_plain) {
    // Levels 5 and 3 give 2 in the first plane and 8 in the second.
    results = {wrap_sub(planes[0][bin], planes[1][bin]), wrap_add(planes[0][bin], planes[1][bin])};
  } else {
    for (int i = 0; i < group.count * group.count; ++i) {
      // The matrix lies row by row in Q30: with three channels, entry 5 is row 1, column 2.
      results[i / group.count] += mul_shift<30>(group.matrix[i], planes[i % group.count][bin]);
    }
  }
  for (int row = 0; row < group.count; ++row) planes[row][bin] = results[row].value;
}

// On the bins for which is_filled(channel, bin) holds.
template <typename IsFilled>
void transform_group(const zwmad_audio_obj& audio, const pro::zwmadp_ch_grp& group, IsFilled is_filled) {
  const Planes planes = pro::planes_of(audio, group);
  const bool is_plain = pro::is_plain_sum_difference(audio.stream, group);
  for (int bin = 0, band = 0; bin < audio.subframe.size_adj; ++bin) {
    // At most one band is entered per bin, so the edges have to rise strictly.
    band += bin == audio.subframe.bands->edges[band + 1];
    if (group.applies_to(band)) {
      // The group's lowest channel answers for all members, so a bin is transformed in the whole
      // group or not at all.
      if (is_filled(std::countr_zero(group.members), bin)) transform_bin(group, is_plain, planes, bin);
      continue;
    }
    // Unlike the core's, this gain comes on top of the value.
    for (int c = 0; is_plain && c < 2; ++c) {
      if (is_filled(c, bin))
        planes[c][bin] = wrap_add(planes[c][bin], pro::scaled(planes[c][bin], pro::sum_difference_gain));
    }
  }
}

template <typename IsFilled>
Status transform_groups(pro::zwmadp_plus_state& plus, IsFilled is_filled) {
  const pro::ChannelGroups& groups = plus.bp->bp_groups;
  // When channels are folded nothing is transformed here; the groups are only checked, and
  // unsuitable ones count as corruption.
  if (plus.folds_channels())
    return pro::suits_channel_extension(plus.audio.stream, groups) ? Status::ok : report_corruption();
  for (const pro::zwmadp_ch_grp& group : groups.in_use()) {
    if (group.transform != pro::GroupTransform::identity) transform_group(plus.audio, group, is_filled);
  }
  return Status::ok;
}

Status zwmadp_bp_inv_ch_xform_ex(pro::zwmadp_plus_state& plus) {
  return transform_groups(plus, [&](int, int bin) { return bin >= plus.bp->bp_start; });
}

Status zwmadp_bp_inv_ch_xform_ov(pro::zwmadp_plus_state& plus) {
  return transform_groups(plus, [&](int c, int bin) { return plus.bp->channels[c].holes.is_open(bin); });
}

// With a quantiser, each value is also stretched as that stretches its whole level.
Status scale(std::span<int32_t> values, int db, const NonLinearQuantiser* quantiser = nullptr) {
  const fast_float step = pro::zwmadp_qst_calc_quant_step_pro(db);
  if (step.frac_bits < 0) return report_corruption();
  for (int32_t& value : values) {
    // The quantiser looks up the level as it was before scaling, without sign or fraction, so this
    // has to precede the next assignment.
    const uint32_t level = static_cast<uint32_t>(wrap_abs(value)) >> coef_frac_bits;
    value = pro::scaled(value, step);
    // The ratio is in Q16: if level 4 has magnitude 327680, which is 5.0, the ratio is 81920 and
    // the value grows by a quarter. A level of 0 would divide by zero, and gets the step alone.
    if (quantiser && level > 0)
      value = mul_shift<16>(value, static_cast<int32_t>(quantiser->magnitude(level) / level));
  }
  return Status::ok;
}

Status zwmadp_bp_dequant_bands(pro::zwmadp_plus_state& plus) {
  const zwmadp_bp_state& bp = *plus.bp;
  const bool is_linear = bp.header.bp_overlay || bp.header.exclusive.bp_linear;
  return for_each_stretch(plus, [&](int c, const Interval& interval, int32_t* coef) {
    const Channel& channel = bp.channels[c];
    for (int band = 0; band < bp.sf_bands.count; ++band) {
      // The part of the band that lies within both the stretch and the adjusted size; a band can
      // be met again in a later stretch.
      const int begin = std::max(bp.sf_bands.edges[band], interval.begin);
      const int end = std::min({bp.sf_bands.edges[band + 1], interval.end, plus.audio.subframe.size_adj});
      if (begin >= end) continue;
      // The band with the largest scale factor gets top_db itself. With top_db 60, sf_step 2 and a
      // maximum of 10, a factor of 7 is 3 deep and gives 54 dB.
      const int depth = channel.scale_factors.bp_sf_max - channel.scale_factors.bp_sf[band];
      WMA_TRY(scale({coef + begin, coef + end}, channel.top_db - channel.sf_step * depth,
                    is_linear ? nullptr : &bp.header.exclusive.nlq));
    }
    return Status::ok;
  });
}

// By gain_db, less value_db for each unit of the interval's value.
Status zwmadp_bp_dequant_intervals(pro::zwmadp_plus_state& plus, int gain_db, int value_db) {
  return for_each_stretch(plus, [&](int, const Interval& interval, int32_t* coef) {
    // A gain of 16 with value_db 2 and an interval value of 3 scales by 10 dB.
    return scale({coef + interval.begin, coef + interval.end}, gain_db - value_db * interval.value);
  });
}

}  // namespace

Status zwmadp_bp_dec_ch_grp_resid(pro::zwmadp_plus_state& plus) {
  const Header& header = plus.bp->header;
  WMA_TRY(mark_non_zero_bins(plus));
  if (!header.bp_overlay) {
    // The bands are scaled once, either here or after the transform, as the header says.
    if (header.exclusive.bp_scale_first) WMA_TRY(zwmadp_bp_dequant_bands(plus));
    WMA_TRY(zwmadp_bp_inv_ch_xform_ex(plus));
    return header.exclusive.bp_scale_first ? Status::ok : zwmadp_bp_dequant_bands(plus);
  }
  const OverlayParams& params = header.overlay;
  // For value 3 and ov_idx_div 2 this gives 16 - 6 = 10 dB, and the last pass takes 16 away: -6 dB
  // in all, as on the other path, which applies it after the transform.
  if (params.ov_no_values) WMA_TRY(zwmadp_bp_dequant_intervals(plus, early_gain_db, params.ov_idx_div));
  WMA_TRY(zwmadp_bp_inv_ch_xform_ov(plus));
  WMA_TRY(zwmadp_bp_dequant_bands(plus));
  // The zero keeps the interval's value from being counted twice.
  return params.ov_no_values ? zwmadp_bp_dequant_intervals(plus, -early_gain_db, 0)
                             : zwmadp_bp_dequant_intervals(plus, 0, params.ov_idx_div);
}

}  // namespace vemo::wma::base_plus
