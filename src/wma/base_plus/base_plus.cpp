/*
 * Decodes the base-plus tile of a subframe and controls the order of its parts. A tile is either
 * exclusive, with groups, scale factors and steps of its own for the spectrum above the core, or
 * an overlay, which borrows these from the core and fills its holes. Both kinds write levels
 * straight into the channels' coefficients, then read the peaks, and leave the rest to the
 * residual step. The state in plus.bp outlives the subframe, so a header read with a frame's first
 * tile serves its later ones, and begin_frame must run before each frame.
 */
#include "wma/base_plus/base_plus.h"

#include "wma/base_plus/residuals.h"
#include "wma/base_plus/scans.h"
#include "wma/pro/channel_transform.h"

namespace vemo::wma::base_plus {
namespace {

bool zwmadp_base_plus_if_base_is_zero(const pro::zwmadp_plus_state& plus) { return plus.core.is_silent(); }

// What a channel has from `begin` on.
std::span<int32_t> target_of(const pro::zwmadp_plus_state& plus, int channel, int begin) {
  // A derived channel gets an empty span. Its levels are still read from the stream, which keeps
  // the bits in step, but they are stored nowhere.
  if (plus.core.spectra[channel].is_derived) return {};
  int32_t* coef = plus.audio.ch_info[channel].coef;
  return {coef + begin, coef + plus.audio.subframe.size};
}

// Frequency extension is to see the groups and the coefficients of base-plus, not those of the core.
void stand_in_for_core(pro::zwmadp_plus_state& plus) {
  pro::zwmadp_freq_ex_set_ch_dep_grp(plus, plus.bp->bp_groups);
  pro::zwmadp_freq_ex_zero_non_zero_mask(plus.masks);
}

// As the core's, without a second pass.
Status read_groups(pro::zwmadp_plus_state& plus) {
  if (plus.audio.stream.channels > 1 && plus.bits.peek(1)) {
    plus.bits.skip(1);
    return plus.bits.corrupt();
  }
  pro::ChannelGroups groups;
  WMA_TRY(pro::read_channel_groups(plus.audio, groups, plus.bits));
  pro::zwmad_ch_xform(groups);
  // The masks need the same groups, because the scans of coded bins are kept by group. Both copies
  // are taken after the transforms have been worked out.
  plus.bp->bp_groups = plus.masks.ch_grps = groups;
  return Status::ok;
}

// As the core's.
Status read_steps(pro::zwmadp_plus_state& plus) {
  pro::QuantIndex bp_qstep;
  bp_qstep.read_start(plus.audio.stream, plus.bits);
  WMA_TRY(bp_qstep.zwmadp_vld_dec_qstepv3(plus.bits));
  const auto bp_qshift = pro::read_quant_offsets(plus.audio.subframe, plus.bits);
  for (const int c : plus.audio.subframe.channels()) {
    plus.bp->channels[c].top_db = bp_qstep.db + bp_qshift[c];
    plus.bp->channels[c].sf_step = plus.bp->header.exclusive.sf_step;
  }
  return plus.bits.commit();
}

// Finds the new end of the coded spectrum from the levels themselves. With bp_start at 600 and the
// last level other than zero in bin 899, the trimmed target holds 300 entries and coded_end
// becomes 900.
Status read_exclusive_levels(pro::zwmadp_plus_state& plus) {
  const int bp_start = plus.bp->bp_start;
  plus.core.coded_end = 1;
  for (const int c : plus.audio.subframe.channels()) {
    std::span<int32_t> target = target_of(plus, c, bp_start);
    // Bins from bp_start on must read as zero even for a channel without levels, since the
    // trimming below and the residual step look at them.
    std::ranges::fill(target, 0);
    if (plus.bits.flag()) {
      plus.audio.ch_info[c].coded = true;
      WMA_TRY(read_scanned_levels(plus, c, target));
    }
    while (!target.empty() && target.back() == 0) target = target.first(target.size() - 1);
    // A channel that the core has coded counts here even if it has no levels of its own, so
    // coded_end does not fall below bp_start then.
    if (plus.audio.ch_info[c].coded)
      plus.core.coded_end = std::max(plus.core.coded_end, bp_start + static_cast<int>(target.size()));
  }
  return plus.bits.commit();
}

Status zwmadp_base_plus_dec_tile_exl(pro::zwmadp_plus_state& plus) {
  zwmadp_bp_state& bp = *plus.bp;
  const bool is_base_zero = zwmadp_base_plus_if_base_is_zero(plus);
  // Both values are taken before read_exclusive_levels, which starts coded_end afresh and can mark
  // channels as coded. Over a silent core the tile covers the whole spectrum.
  bp.bp_start = is_base_zero ? 0 : plus.core.coded_end;
  WMA_TRY(read_groups(plus));
  WMA_TRY(zwmadp_base_plus_dec_tile_sf(plus));
  WMA_TRY(read_steps(plus));
  WMA_TRY(read_exclusive_levels(plus));
  WMA_TRY(read_peaks(plus));
  // This has to follow read_peaks, which takes its limit from the coded_end of the channels and
  // may raise it. With frame-aligned tiling the header decides here, not the silence of the core.
  if (plus.tables.switches.frame_aligned_tiling ? !bp.header.bp_params_new : is_base_zero) {
    stand_in_for_core(plus);
    for (const int c : plus.audio.subframe.channels()) plus.core.spectra[c].coded_end = 1;
  }
  return Status::ok;
}

// An overlay has the groups, the bands and the steps of the core.
void follow_core(pro::zwmadp_plus_state& plus) {
  // The scale factors are copied and not referred to, because the peaks change those of the tile
  // for a while and the core's mask must keep its own.
  zwmadp_bp_state& bp = *plus.bp;
  const pro::SubframeHeader& core = plus.core.header;
  bp.bp_groups = core.groups;
  bp.sf_bands.count = plus.audio.subframe.bands->count;
  std::ranges::copy(plus.audio.subframe.bands->edges, bp.sf_bands.edges.begin());
  for (const int c : plus.audio.subframe.channels()) {
    const pro::ChannelMask& mask = core.channels[c].mask;
    Channel& channel = bp.channels[c];
    std::ranges::copy(mask.active().values, channel.scale_factors.bp_sf.begin());
    channel.scale_factors.bp_sf_max = mask.active().max;
    channel.top_db = core.quant_idx.db + core.channels[c].quant_offset;
    channel.sf_step = mask.step;
  }
}

// The levels, in the core's variant of the code, go to the open bins one after another.
Status read_overlay_levels(pro::zwmadp_plus_state& plus, int channel) {
  // All levels are decoded first and then dealt out. With bins 40, 41 and 60 open, the levels 3, 0
  // and -1 put 3 in bin 40 and -1 in bin 60, and bin 41 stays as it was.
  const int32_t* level = plus.bp->levels.data();
  WMA_TRY(
      pro::zwmadp_bp_get_nxt_run_dec_rl(plus.core.level_syntax(channel), plus.bp->levels.data(), plus.bits));
  const std::span<int32_t> target = target_of(plus, channel, 0);
  for (int bin = 0; bin < std::ssize(target); ++bin) {
    if (!plus.bp->channels[channel].holes.is_open(bin)) continue;
    if (const int32_t value = *level++; value != 0) target[bin] = value;
  }
  return Status::ok;
}

// Gives the bins that the peaks have added above the core one more interval, up to the highest end
// among the channels. Its value was left ready in the entry behind the last.
Status add_peak_interval(pro::zwmadp_plus_state& plus) {
  const auto channels = plus.audio.subframe.channels();
  int end = plus.core.coded_end;
  for (const int c : channels) end = std::max(end, plus.core.spectra[c].coded_end);
  for (const int c : channels) {
    Holes& holes = plus.bp->channels[c].holes;
    if (holes.bp_interval_count == Holes::most_intervals) return report_corruption();
    Interval& interval = holes.bp_intervals[holes.bp_interval_count++];
    interval = {plus.core.coded_end, end, interval.value};
  }
  return Status::ok;
}

Status zwmadp_dec_base_plus_overlay(pro::zwmadp_plus_state& plus) {
  zwmadp_bp_state& bp = *plus.bp;
  const OverlayParams& params = bp.header.overlay;
  follow_core(plus);
  find_holes(plus);
  // Values sent ahead come for all the channels before the first level. Otherwise a channel's
  // values come only after its flag, so a channel without levels keeps the zeros from find_holes.
  for (const int c : plus.audio.subframe.channels()) {
    if (!params.ov_no_values) zwmadp_bp_dec_interval_vals(params, bp.channels[c].holes, plus.bits);
  }
  for (const int c : plus.audio.subframe.channels()) {
    if (!plus.bits.flag()) continue;
    plus.audio.ch_info[c].coded = true;
    if (params.ov_no_values) zwmadp_bp_dec_interval_vals(params, bp.channels[c].holes, plus.bits);
    WMA_TRY(read_overlay_levels(plus, c));
  }
  WMA_TRY(plus.bits.commit());
  WMA_TRY(read_peaks(plus));
  return plus.tile.peaks_coded ? add_peak_interval(plus) : Status::ok;
}

// The peaks may have changed scale factors that the residual step still needs. They are therefore
// put back only after it, and before the next tile can build on them.
Status zwmadp_bpdec_tile(pro::zwmadp_plus_state& plus) {
  zwmadp_bp_state& bp = *plus.bp;
  if (bp.header.bp_hdr_pending) {
    read_pending_header(bp.header, plus.bits);
    for (const int c : plus.audio.subframe.channels()) bp.channels[c].scale_factors.bp_sf_valid = false;
  }
  WMA_TRY(bp.header.bp_overlay ? zwmadp_dec_base_plus_overlay(plus) : zwmadp_base_plus_dec_tile_exl(plus));
  WMA_TRY(zwmadp_bp_dec_ch_grp_resid(plus));
  restore_scale_factors(plus);
  return Status::ok;
}

}  // namespace

Status set_up(pro::zwmadp_plus_state& plus) {
  if (!plus.options.base_plus_enabled) return Status::ok;
  zwmadp_bp_state& bp = *plus.bp;
  const StreamParams& stream = plus.audio.stream;
  bp.sf_band_tables = zwmadp_init_sf_band_tables(stream);
  for (Channel& channel : std::span(bp.channels).first(stream.channels)) {
    // The mask has one bit for each bin of the longest subframe, a whole frame.
    if (!channel.holes.bp_bins.allocate(stream.frame_size / 8)) return Status::no_memory;
  }
  return bp.levels.allocate(stream.frame_size) && bp.bp_order.allocate(stream.frame_size) ? Status::ok
                                                                                          : Status::no_memory;
}

// The first tile of the frame clears the one flag, the first peaks that are moved or added clear
// the other.
void begin_frame(zwmadp_bp_state& bp) { bp.header.bp_hdr_pending = bp.peaks.peak_nlq_pending = true; }

Status zwmadp_plus_dec_base(pro::zwmadp_plus_state& plus) {
  if (plus.tile.base_plus_peeked) {
    // The bit that announced the tile has only been peeked at so far.
    plus.bits.skip(1);
    return zwmadp_bpdec_tile(plus);
  }
  // Without a tile here, bp_groups are still those that the last tile left.
  if (plus.tile.base_plus_coded && !plus.bp->header.bp_overlay && zwmadp_base_plus_if_base_is_zero(plus)) {
    stand_in_for_core(plus);
  }
  return Status::ok;
}

}  // namespace vemo::wma::base_plus
