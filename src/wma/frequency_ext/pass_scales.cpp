/*
 * Turns the coded scales of one tile and channel into gains. The values may be steps from band to
 * band, differences from an earlier tile or from the first channel, or markers for bands to be
 * interpolated between tiles. Apart from markers and differences from the first channel, values
 * are overwritten with absolute ones, on which later tiles build. Tiles must therefore be resolved
 * in order, and the first channel's gains for a tile before those of a channel that follows it.
 */
#include "wma/frequency_ext/pass_scales.h"

#include "wma/frequency_ext/gains.h"

namespace vemo::wma::frequency_ext {
namespace {

constexpr int back = -1;
constexpr int forward = 1;

class ScaleResolver {
 public:
  ScaleResolver(Tile& tile, int index)
      : tile_(tile),
        infos_(tile.fex.pass.tiles),
        current_(index),
        band_count_(static_cast<int>(tile.scale_sizes.size())),
        values_(entry(index).values),
        gains_(zwmadp_freqex_init_pc_info(tile.fex, tile.channel).gains) {}

  Status resolve() {
    switch (mode_of(current_)) {
      case ScaleMode::from_base_level:
        // While the interpolation before this tile was resolved, this tile's level was taken to be
        // the one at the interpolation's start. It must be the same now, or the interpolated bands
        // would not lead up to it.
        if (mode_of(current_ - 1) == ScaleMode::interpolated) inherit_base_level(current_, back);
        return add_up(entry(current_).base_level);
      case ScaleMode::absolute: return add_up(0);
      case ScaleMode::from_earlier_tile:
      case ScaleMode::interpolated: return follow_other_tiles();
      case ScaleMode::from_first_channel: return follow_first_channel();
      default: return Status::failed;
    }
  }

 private:
  TileInfo::Channel& entry(int t) const { return infos_[t].channels[tile_.channel]; }
  bool exists(int t) const { return t >= 0 && t < std::ssize(infos_); }
  ScaleMode mode_of(int t) const { return exists(t) ? entry(t).scales.mode : ScaleMode::none; }
  bool has_value(int t, int band) const {
    return mode_of(t) != ScaleMode::none && entry(t).values[band] != interpolation_marker;
  }

  // The nearest tile from `t` on with a value for the band, or one beyond the pass.
  int find_value(int t, int band, int direction) const {
    while (exists(t) && !has_value(t, band)) t += direction;
    return t;
  }

  // The same for one band after the other, each going on from where the last stopped.
  int find_all_values(int t, int direction) const {
    for (int band = 0; band < band_count_; ++band) t = find_value(t, band, direction);
    return t;
  }

  template <typename Value>
  fast_float gain_of(Value value) const {
    return zwmadp_freqex_scale_to_gain(tile_.stream, tile_.params.code_mode, value);
  }

  // The tile that ends an interpolation is needed before its own level is known, so it goes by the level at
  // the interpolation's start.
  void inherit_base_level(int t, int direction) {
    // Steps to the tile after the last one with values. If tile 2 has them, 3 and 4 are
    // interpolated and 5 ends the interpolation, tile 5 gets the base level of tile 3, whether
    // asked from 3, 4 or 5.
    int from = std::max(find_all_values(t - 1, back), 0) + 1;
    while (exists(from) && mode_of(from) == ScaleMode::none) from += direction;
    if (exists(from)) entry(t).base_level = entry(from).base_level;
  }

  // A running sum over the bands: from 0, the values 10, 2, -3 become 10, 12, 9.
  Status add_up(int index) {
    for (int band = 0; band < band_count_; ++band)
      gains_[band] = gain_of(values_[band] = index += values_[band]);
    return Status::ok;
  }

  // The values stay relative. The first channel's gains must already be those of the same tile,
  // since its place is reused from tile to tile.
  Status follow_first_channel() {
    const std::span<fast_float> first = zwmadp_freqex_init_pc_info(tile_.fex, tile_.first_channel()).gains;
    for (int band = 0; band < band_count_; ++band)
      gains_[band] = zwmadp_fflt_mpy(gain_of(values_[band]), first[band]);
    return Status::ok;
  }

  Status follow_other_tiles() {
    // If the tile at the far end of the interpolation adds its values up, that is done here in advance.
    const int far = std::min<int>(find_all_values(current_, forward), std::ssize(infos_) - 1);
    const bool adds_up = mode_of(far) <= ScaleMode::absolute;
    if (mode_of(far) == ScaleMode::from_base_level) inherit_base_level(far, forward);
    int far_value = mode_of(far) == ScaleMode::from_base_level ? entry(far).base_level : 0;

    for (int band = 0; band < band_count_; ++band) {
      const int earlier = find_value(current_ - 1, band, back);
      if (!exists(earlier)) return report_corruption();
      // The far tile has not been resolved, so its values are still steps. The sum must take in
      // every band, also those that are not interpolated here, and leaves the far tile's values
      // unchanged for its own turn.
      if (adds_up) far_value += entry(far).values[band];
      gains_[band] = values_[band] == interpolation_marker
                         ? gain_of(interpolate(band, earlier, far_value))
                         : gain_of(values_[band] += entry(earlier).values[band]);
    }
    return Status::ok;
  }

  fast_float interpolate(int band, int earlier, int far_value) const {
    const int from = entry(earlier).values[band];
    const int later = find_value(current_ + 1, band, forward);
    // With no later value in the pass, the earlier one is held.
    if (!exists(later)) return {0, from};
    const int to = mode_of(later) <= ScaleMode::absolute ? far_value : from + entry(later).values[band];
    // Weights each end by the distance to the other. From 10 in tile 2 to 18 in tile 6, tile 3
    // gets (18 * 1 + 10 * 3) / 4 = 12, kept with 16 fractional bits so that steps between whole
    // scales are not lost.
    const int64_t weighted = mul_wide(to, current_ - earlier) + mul_wide(from, later - current_);
    return {16, saturate<int32_t>((weighted << 16) / (later - earlier))};
  }

  Tile& tile_;
  std::span<TileInfo> infos_;
  int current_;
  int band_count_;
  std::span<int32_t> values_;
  std::span<fast_float> gains_;
};

}  // namespace

Status resolve_pass_scales(Tile& tile, int index) { return ScaleResolver(tile, index).resolve(); }

}  // namespace vemo::wma::frequency_ext
