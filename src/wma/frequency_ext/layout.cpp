/*
 * Divides a range of bins into scale bands and groups those into parameter bands. A layout starts
 * from small relative sizes, takes as many as fit and stretches them to the range. For a channel,
 * bands for the core's holes come first, if it has any to fill, and the shaped bands follow from
 * end_bin; otherwise a prefix of narrow bands covers the bins among the core's coefficients. The
 * sizes live in the shared scratch, so a later layout overwrites an earlier one.
 */
#include "wma/frequency_ext/layout.h"

#include <numeric>

namespace vemo::wma::frequency_ext {
namespace {

// Of the stretch that fits a layout to its range.
constexpr int frac_bits = 11;

int total_of(std::span<const int32_t> sizes) { return std::reduce(sizes.begin(), sizes.end()); }

// Where `prefix` bands of the smallest size end once a layout of `total` is stretched to `range`, when bands
// follow them.
int prefix_end(int range, int prefix, int total) {
  // With a range of 100 and a total of 40 the stretch is 2.5, so three bands end at bin 7.
  const int stretch = (range << frac_bits) / total;
  // Below the limit no band can exceed it even when rounded up, so the product suffices. Otherwise
  // the bands are walked and cut as zwmadp_freqex_layout_bands does.
  if ((stretch >> frac_bits) < zwmadp_tbl_g_iFexMaxNoiseBandSize) return prefix * stretch >> frac_bits;
  int done = 0;
  for (int band = 1; band <= prefix; ++band) {
    done += std::min((band * stretch >> frac_bits) - done, zwmadp_tbl_g_iFexMaxNoiseBandSize);
  }
  return done;
}

// Gives each hole as few bands as the widest allows. Returns their number.
int cut_holes(Tile& tile, HoleRange range) {
  Scratch& scratch = tile.fex.scratch;
  const int most = tile.fex.max_bands / 2;
  int count = 0;
  for (int start = range.start; start < range.end && count < most;) {
    int end = start;
    while (end < range.end && pro::has_bin(tile.plus.masks.current, end)) ++end;
    // A hole of 10 bins with a widest band of 4 needs 9 / 4 + 1 = 3 bands. Dividing what is left
    // by the bands left gives 3, 3 and 4, so the sizes add up exactly.
    if (end - start >= tile.settings.min_hole_width) {
      for (int left = std::min(most - count, (end - start - 1) / tile.settings.max_hole_band + 1); left > 0;
           --left) {
        scratch.hole_starts[count] = start;
        start += scratch.scale_sizes[count++] = (end - start) / left;
      }
    }
    // Bin `end` is either clear or past the range, so the scan can skip it.
    start = end + 1;
  }
  return count;
}

// If holes are dropped, end_bin moves back to the start of the first dropped one, and the shaped
// bands cover the stretch from there.
int keep_holes(Tile& tile, int count) {
  const HoleSplit split = tile.settings.hole_split;
  const int most = split == HoleSplit::none ? 0 : split == HoleSplit::some ? tile.fex.max_bands / 4 : count;
  if (count > most) tile.end_bin = tile.fex.scratch.hole_starts[most];
  return std::min(count, most);
}

// Makes a layout of at most `count` bands the tile's scale bands.
LayoutHead zwmadp_freqex_layout_channel(Tile& tile, int count, std::optional<HoleRange> holes) {
  const std::span<int32_t> room = tile.fex.scratch.scale_sizes.span().first(count);
  // Must come before end_bin is read below, as keep_holes may move it. The hole sizes already
  // stand at the front of `room`.
  const int hole_count = holes ? std::min(keep_holes(tile, cut_holes(tile, *holes)), count) : 0;
  const int among_core = holes ? 0 : tile.coded_end - tile.end_bin;
  const int range = tile.settings.cutoff_bin - tile.end_bin;
  const std::span<int32_t> shaped_room = room.subspan(hole_count);
  const BandShape& shape = tile.own().shape;
  const int prefix = first_prefix_count(range, shape, static_cast<int>(shaped_room.size()), among_core);
  tile.scale_sizes =
      room.first(hole_count + zwmadp_freqex_layout_bands(range, shape, prefix, shaped_room).size());
  return {hole_count, hole_count + prefix};
}

}  // namespace

std::span<int32_t> zwmadp_freqex_layout_bands(int range, const BandShape& shape, int prefix,
                                              std::span<int32_t> sizes) {
  // Counts the bands whose relative sizes fit. A range below 1 admits none, which also avoids a
  // division by 0.
  int count = 0;
  int total = 0;
  for (; count < std::ssize(sizes); ++count) {
    const int size = count < prefix ? 1 : shape.relative_size(count - prefix);
    if (total + size > range) break;
    total += sizes[count] = size;
  }
  if (total == 0) return {};

  // The stretch is 1 or more, so no band comes out empty.
  const int stretch = (range << frac_bits) / total;
  // Ends come from a running total, so rounding does not build up: sizes 1, 1, 2 in a range of 10
  // have a stretch of 2.5, end at 2, 5 and 10, and become 2, 3, 5. A band cut at the limit passes
  // its shortfall on, and the last may end short of the range.
  for (int band = 0, exact_end = 0, done = 0; band < count; ++band) {
    exact_end += sizes[band] * stretch;
    const int end = band + 1 < count ? exact_end >> frac_bits : range;
    done += sizes[band] = std::min(end - done, zwmadp_tbl_g_iFexMaxNoiseBandSize);
  }
  return sizes.first(count);
}

void zwmadp_freqex_split_bands(Tile& tile, int count, LayoutHead head) {
  const auto scale_count = static_cast<int>(tile.scale_sizes.size());
  tile.bands = tile.fex.scratch.bands.span().first(std::min(count, scale_count));
  int first_scale = 0;
  int position = tile.end_bin;
  for (int b = 0, left = static_cast<int>(tile.bands.size()); left > 0; ++b, --left) {
    // Holes and prefix bands hold one scale band each. The others share the rest evenly: 7 scale
    // bands over 3 become 2, 2 and 3.
    const int grouped = b < head.fixed_count ? 1 : (scale_count - first_scale) / left;
    const int size = total_of(tile.scale_sizes.subspan(first_scale, grouped));
    const bool is_hole = b < head.hole_count;
    tile.bands[b] = {b,      is_hole ? tile.fex.scratch.hole_starts[b] : position, size, first_scale, grouped,
                     is_hole};
    first_scale += grouped;
    // Holes have their own starts, so only the other bands advance the position.
    if (!is_hole) position += size;
  }
}

void lay_out_channel(Tile& tile, std::optional<HoleRange> holes) {
  // Of the parameter bands' own layout only the count and the head are used.
  const BandShape& shape = tile.own().shape;
  const int coded = tile.is_in_ring() ? shape.num_bands : shape.num_bands_coded;
  const LayoutHead head = zwmadp_freqex_layout_channel(tile, coded, holes);
  const auto count = static_cast<int>(tile.scale_sizes.size());
  // The larger count replaces the scale bands with finer ones, while the parameter bands keep the
  // count and head of the first layout.
  if (shape.num_bands > coded) zwmadp_freqex_layout_channel(tile, shape.num_bands, holes);
  zwmadp_freqex_split_bands(tile, count, head);
}

std::span<int32_t> zwmadp_freqex_layout_recon(const Tile& tile, ReconEnd end, std::span<int32_t> room) {
  const BandShape shape = {.slope_table = tile.params.recon_flag, .band_sizes = {}};
  const int own_end = tile.limited_bin_of(tile.params.end_freq);
  room = room.first(tile.params.recon_bands);
  if (end != ReconEnd::limited) room = zwmadp_freqex_layout_bands(own_end, shape, 0, room);
  if (end == ReconEnd::replaced) return room;
  // Keeps the bands that start below end_bin, then refits that many to end there. Sizes 4, 4, 4
  // with an end_bin of 6 leave two bands.
  if (end == ReconEnd::kept) room = room.first(count_bands_below(room, 0, tile.end_bin));
  return zwmadp_freqex_layout_bands(std::min(own_end, tile.end_bin), shape, 0, room);
}

int first_prefix_count(int range, const BandShape& shape, int room, int among_core) {
  // Every band is 1 or more wide, so the shape's running total tells how many of its bands follow a prefix.
  int shaped = 0;
  // Longer prefixes only push shaped bands out, so the total is adjusted downwards rather than
  // recomputed.
  int shaped_total = 0;
  while (shaped < room && shaped_total + shape.relative_size(shaped) <= range) {
    shaped_total += shape.relative_size(shaped++);
  }
  for (int prefix = 0;; ++prefix) {
    while (shaped > 0 && (prefix + shaped > room || prefix + shaped_total > range)) {
      shaped_total -= shape.relative_size(--shaped);
    }
    // The shortest prefix that covers the core's bins wins; if there are none to cover, that is 0.
    // Testing `shaped` first keeps prefix_end from dividing by a total of 0, and ends the loop
    // once the prefix has used up the room.
    if (shaped == 0 || prefix_end(range, prefix, prefix + shaped_total) >= among_core) return prefix;
  }
}

// Counts a band that straddles `end` as well, since only its start matters.
int count_bands_below(std::span<const int32_t> sizes, int start, int end) {
  int count = 0;
  while (count < std::ssize(sizes) && start < end) start += sizes[count++];
  return count;
}

}  // namespace vemo::wma::frequency_ext
