/*
 * Finds the holes of an overlay tile and cuts them into intervals, each with its own step. The
 * bins start as a copy of the mask of what the core has coded, lose the holes that are too narrow
 * or not shared by a mixed group, and are then scanned for intervals. The values are read later,
 * so find_holes must come first: it sets the number of intervals that the reader relies on.
 */
#include "wma/base_plus/intervals.h"

#include "wma/base_plus/state.h"

namespace vemo::wma::base_plus {
namespace {

// clang-format off
constexpr uint8_t value_runs[] = {0, 1, 2, 3, 0, 1, 2, 0, 1, 0};
constexpr uint8_t value_levels[] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 4};
constexpr uint16_t value_tree[] = {
    0x8802, 0x0003, 0x8401, 0x8401, 0x8C03, 0x8C03, 0x0002, 0x9006, 0x0004, 0x9807, 0x9404, 0x9404,
    0xA005, 0x0003, 0x9C09, 0x9C09, 0x0004, 0xA800, 0xA408, 0xA408, 0xAC0A, 0xAC0A, 0xAC0B, 0xAC0B};
// clang-format on

void close_bins(Holes& holes, int begin, int end) {
  for (int bin = begin; bin < end; ++bin) pro::set_bin(holes.bp_bins.data(), bin);
}

// Calls visit(begin, end) for each run of open bins below `limit`.
template <typename Visit>
void for_each_hole(const Holes& holes, int limit, Visit visit) {
  // The bin at which a run stops is known to be closed, so the next search starts behind it. The
  // visitor may close the bins that it is given, as the scan has already passed them.
  for (int begin = 0, end = 0; begin < limit; begin = ++end) {
    while (end < limit && holes.is_open(end)) ++end;
    if (end > begin) visit(begin, end);
  }
}

// What the core has not coded below its highest coefficient, if it is wide enough.
void open_wide_holes(pro::zwmadp_plus_state& plus, int channel, int ov_min_run) {
  Holes& holes = plus.bp->channels[channel].holes;
  const int size = plus.audio.subframe.size;
  const bool is_derived = plus.core.spectra[channel].is_derived;
  pro::zwmadp_freqex_set_group(plus, channel);
  std::copy_n(plus.masks.current, size / 8, holes.bp_bins.data());
  // Nothing above the core's end belongs to an overlay, and a derived channel has no coefficients
  // of its own to fill, so all its bins are closed.
  close_bins(holes, is_derived ? 0 : plus.core.coded_end, size);
  for_each_hole(holes, size, [&](int begin, int end) {
    // A hole that reaches the end of the subframe is kept at any width.
    if (end - begin < ov_min_run && end < size) close_bins(holes, begin, end);
  });
}

// Where a transform mixes channels, a hole must be one in all of them.
void join_holes(pro::zwmadp_plus_state& plus, const pro::zwmadp_ch_grp& group) {
  if (group.transform == pro::GroupTransform::identity) return;
  const Subframe& subframe = plus.audio.subframe;
  auto& channels = plus.bp->channels;
  for (int bin = 0, band = 0; bin < plus.core.coded_end; ++bin) {
    // One step is enough, because the bands used here have no equal edges.
    band += bin == subframe.bands->edges[band + 1];
    const auto closes = [&](int c) { return group.has(c) && !channels[c].holes.is_open(bin); };
    if (!group.applies_to(band) || std::ranges::none_of(subframe.channels(), closes)) continue;
    for (const int c : subframe.channels()) {
      if (group.has(c)) close_bins(channels[c].holes, bin, bin + 1);
    }
  }
}

// False when there are too many.
bool cut_intervals(Holes& holes, int limit, int ov_run_len) {
  // The count goes on beyond the room in the array, though nothing more is stored, so that the
  // caller learns of the excess.
  int count = 0;
  const auto add = [&](int begin, int end) {
    if (count < Holes::most_intervals) holes.bp_intervals[count] = {begin, end};
    ++count;
  };
  for_each_hole(holes, limit, [&](int begin, int end) {
    // Pieces are cut off while two would fit, and the last takes what is left. With ov_run_len at
    // 8, a hole from 100 to 130 gives 100 to 108, 108 to 116 and 116 to 130. A hole that reaches
    // the limit stays whole, and counts only if it has more than one bin.
    for (; end < limit && end - begin >= 2 * ov_run_len; begin += ov_run_len) add(begin, begin + ov_run_len);
    if (end < limit || end - begin > 1) add(begin, end);
  });
  holes.bp_interval_count = count;
  return count <= Holes::most_intervals;
}

}  // namespace

void find_holes(pro::zwmadp_plus_state& plus) {
  zwmadp_bp_state& bp = *plus.bp;
  const OverlayParams& params = bp.header.overlay;
  const Subframe& subframe = plus.audio.subframe;
  const int nyquist = std::max(plus.audio.stream.sample_rate / 2, 1);
  // At 48000 Hz and 2048 samples, 400 Hz make 400 * 2048 / 24000 = 34 bins, and half of that is
  // 17. The minimum of 4 keeps ov_run_len at 2 or more, without which the cutting would not
  // advance.
  const int ov_min_run = std::max(4, (params.ov_width_sel ? 800 : 400) * subframe.size / nyquist);
  const int ov_run_len = params.ov_full_width ? ov_min_run : ov_min_run / 2;

  for (const int c : subframe.channels()) open_wide_holes(plus, c, ov_min_run);
  // Width is judged before the joining, so a joined hole may be narrower than ov_min_run. With
  // channel extension the channels take over the first one's holes below, and no joining is
  // needed.
  for (const pro::zwmadp_ch_grp& group : bp.bp_groups.in_use()) {
    if (!plus.options.chex_enabled) join_holes(plus, group);
  }
  const bool all_fit = std::ranges::all_of(subframe.channels(), [&](int c) {
    return cut_intervals(bp.channels[c].holes, plus.core.coded_end, ov_run_len);
  });

  const Holes& first = bp.channels[subframe.coded_ch[0]].holes;
  for (const int c : subframe.channels()) {
    Holes& holes = bp.channels[c].holes;
    // One channel with too many intervals is enough to clear them in all channels. As a clear bit
    // means open, every bin can then take a level.
    if (!all_fit) {
      holes.bp_interval_count = 0;
      std::ranges::fill(holes.bp_bins, 0);
    } else if (plus.options.chex_enabled && &holes != &first) {
      holes.bp_interval_count = first.bp_interval_count;
      holes.bp_intervals = first.bp_intervals;
      std::ranges::copy(first.bp_bins, holes.bp_bins.begin());
    }
    // The array has one entry more than most_intervals, so this is in range even when all are
    // used.
    holes.bp_intervals[holes.bp_interval_count] = {};
  }
}

// Needs the intervals of find_holes. A common value also reaches the spare entry for the peaks;
// separate values leave -1 there.
void zwmadp_bp_dec_interval_vals(const OverlayParams& params, Holes& holes, BitInput& bits) {
  const int count = holes.bp_interval_count;
  if (params.ov_idx_mode) {
    const int value = bits.number(ceil_log2(16 / params.ov_idx_div));
    for (Interval& interval : holes.bp_intervals) interval.value = value;
    return;
  }
  std::array<int32_t, Holes::most_intervals> changes{};
  add_run_levels({value_runs, value_levels, value_tree}, {.run = 5, .level = 4},
                 std::span(changes).first(count), bits);
  // The values are sent as differences: 2, 0 and 1 give 2, 2 and 3. An interval without a change
  // repeats the value before it.
  for (int i = 0, value = 0; i < count; ++i) holes.bp_intervals[i].value = value += changes[i];
  holes.bp_intervals[count].value = -1;
}

}  // namespace vemo::wma::base_plus
