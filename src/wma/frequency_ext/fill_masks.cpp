/*
 * Works out which bins the extension may fill between the core's coefficients. A mask first has a
 * bit for each non-zero coefficient; zwmadp_freqex_build_mask can join the masks of coupled
 * channels, and then turns them in place into masks of holes, which are long enough runs of zeros.
 * The state is in plus.masks: merged and ready stop a step from running twice, and current is the
 * mask selected last. zwmadp_freqex_band_prepare hands the result to a band.
 */
#include "wma/frequency_ext/fill_masks.h"

#include "wma/channel_ext/channel_ext.h"

namespace vemo::wma::frequency_ext {
namespace {

using pro::has_bin;
using pro::set_bin;

uint8_t* select_mask(pro::zwmadp_plus_state& plus, int channel, bool own = false, bool half = false) {
  zwmadp_freqex_set_group(plus, channel, own, half);
  return plus.masks.current;
}

// Whether no transform joins the channel with another in a band of the core.
bool zwmadp_freqex_band_uncoupled(const pro::NonZeroMasks& masks, int channel, int band) {
  for (int index = 0; index < masks.ch_grps.ch_grp_count; ++index) {
    if ((masks.dependencies[channel].groups >> index & 1) && masks.ch_grps.ch_grps[index].applies_to(band))
      return false;
  }
  return true;
}

// A transform spreads a coefficient over the channels that it joins. The tiled form has two at most.
void zwmadp_freqex_merge_masks(pro::zwmadp_plus_state& plus) {
  if (std::exchange(plus.masks.merged, true)) return;
  const BandLayout& bands = *plus.audio.subframe.bands;
  for (const int c : plus.audio.subframe.channels()) {
    const int leader = plus.masks.dependencies[c].group_id;
    if (plus.masks.dependencies[c].groups == 0 || leader == c ||
        leader == channel_ext::zwmadp_chex_get_fex_ch(plus, c)) {
      continue;
    }
    uint8_t* own = select_mask(plus, c);
    uint8_t* joint = select_mask(plus, leader);
    for (int band = 0; band < bands.count; ++band) {
      if (!plus.options.chex_enabled && zwmadp_freqex_band_uncoupled(plus.masks, c, band)) continue;
      for (int bin = bands.edges[band]; bin < bands.edges[band + 1]; ++bin) {
        // Both end up with the union, so neither channel has a hole where the other has a
        // coefficient.
        if (has_bin(own, bin)) set_bin(joint, bin);
        if (has_bin(joint, bin)) set_bin(own, bin);
      }
    }
  }
}

// Makes the fill masks of the current channel's group, once in a subframe, and selects the full one.
void zwmadp_freqex_build_mask(Tile& tile, bool own) {
  pro::NonZeroMasks& masks = tile.plus.masks;
  if (tile.plus.options.plus_v2) zwmadp_freqex_merge_masks(tile.plus);
  uint8_t* half = select_mask(tile.plus, tile.channel, own, true);
  // Selected after the half mask so that it is the current one on return, which
  // zwmadp_freqex_first_hole_bin relies on.
  uint8_t* full = select_mask(tile.plus, tile.channel, own);
  // Marking holes a second time would take the holes for coefficients.
  if (masks.ready >> masks.group & 1) return;
  masks.ready |= 1U << masks.group;

  const int width = tile.settings.min_hole_width;
  // Has to come before the full mask is converted, as it needs the coefficients: bin 5 of the half
  // mask is taken if bin 10 or 11 is.
  if (tile.settings.split_halves) {
    std::fill_n(half, tile.size / 16, 0);
    for (int bin = 0; bin < tile.size; ++bin) {
      if (has_bin(full, bin)) set_bin(half, bin / 2);
    }
    zwmadp_freqex_mark_holes(half, tile.size / 2, width);
  }
  // With split halves, a hole of 8 bins in the half mask is 16 bins here.
  zwmadp_freqex_mark_holes(full, tile.size, width << tile.settings.split_halves);
}

bool is_in_no_group(const Tile& tile) { return tile.plus.masks.dependencies[tile.channel].group_id < 0; }

bool is_uncoupled(const Tile& tile, const Band& band) {
  const BandLayout& bands = *tile.plus.audio.subframe.bands;
  // With split halves a band counts in bins of a half and the core in full ones, so a band from
  // 100 to 149 covers bins 200 to 299.
  const int shift = tile.settings.split_halves;
  const int last = bands.band_of(((band.start + band.size) << shift) - 1);
  for (int core_band = bands.band_of(band.start << shift); core_band <= last; ++core_band) {
    if (!zwmadp_freqex_band_uncoupled(tile.plus.masks, tile.channel, core_band)) return false;
  }
  return true;
}

}  // namespace

// With the lowest bin first, width 3 turns 1000101 into 0111000: occupied bins are cleared as the
// scan passes them, and the single free bin is too short a run.
void zwmadp_freqex_mark_holes(uint8_t* mask, int count, int width) {
  for (int start = 0, end = 0; start < count; start = ++end) {
    while (end < count && !has_bin(mask, end)) ++end;
    if (end < count) mask[end >> 3] ^= 1 << (end & 7);
    if (end - start < width) continue;
    for (int bin = start; bin < end; ++bin) set_bin(mask, bin);
  }
}

void mark_own_coefficients(Tile& tile) {
  uint8_t* mask = select_mask(tile.plus, tile.channel, true);
  const int32_t* coef = tile.plus.audio.ch_info[tile.channel].coef;
  std::fill_n(mask, tile.size / 8, 0);
  for (int bin = 0; bin < tile.size; ++bin) {
    if (coef[bin] != 0) set_bin(mask, bin);
  }
  // Lets the mask of group 0 be built again from the new marks.
  tile.plus.masks.ready &= ~1U;
}

void zwmadp_freqex_band_prepare(Tile& tile, Band& band) {
  // Stays null, which allows all bins, for a hole that was cut out and for a band that starts past
  // the coded end.
  band.fill_mask = nullptr;
  // With split halves the coded end has been rounded down.
  if (band.is_hole || band.start >= tile.coded_end + tile.settings.split_halves) return;
  // The joint mask is needed only where a transform can bring in another channel's coefficients.
  const bool own = is_in_no_group(tile) || is_uncoupled(tile, band);
  zwmadp_freqex_build_mask(tile, own);
  band.fill_mask = select_mask(tile.plus, tile.channel, own, tile.settings.split_halves);
}

int zwmadp_freqex_count_band_bins(const Band& band) {
  if (!band.fill_mask) return band.size;
  int count = 0;
  for (int bin = band.start; bin < band.start + band.size; ++bin) count += has_bin(band.fill_mask, bin);
  return count;
}

int zwmadp_freqex_first_hole_bin(Tile& tile) {
  constexpr int lowest_hz = 4000;
  zwmadp_freqex_build_mask(tile, is_in_no_group(tile));
  int first = 0;
  if (tile.settings.kind != Kind::replacing) {
    while (first < tile.size && !has_bin(tile.plus.masks.current, first)) ++first;
  }
  // With the first hole at 90, 4000 Hz at bin 170 and a coded end of 300, the result is 150.
  return std::max(first, std::min(tile.limited_bin_of(lowest_hz), tile.full_coded_end / 2));
}

}  // namespace vemo::wma::frequency_ext
