// The extension of a tile of the ring.
#include "wma/channel_ext/channel_ext.h"
#include "wma/frequency_ext/band_fill.h"
#include "wma/frequency_ext/frequency_ext.h"
#include "wma/frequency_ext/gains.h"
#include "wma/frequency_ext/pass_scales.h"
#include "wma/frequency_ext/pass_tiles.h"

namespace vemo::wma::frequency_ext {
namespace {

// Multiplies in 64 bits, then drops the gain's fractional bits: 1000 by a mantissa of 3 with one
// fractional bit is 1500. A negative count of bits is taken as 0, and results out of range are
// clipped.
int32_t amplified(int32_t value, fast_float gain) {
  return saturate<int32_t>(shift_right(mul_wide(value, gain.mantissa), std::max(gain.frac_bits, 0)));
}

// It works on a copy, as the bands that have only peaks need the spectrum as it was.
class RingExtender {
 public:
  RingExtender(Tile& tile, int index, std::span<int32_t> original, int frac_bits)
      : tile_(tile),
        index_(index),
        info_(tile.fex.pass.tiles[index]),
        entry_(info_.channels[tile.channel]),
        original_(original),
        frac_bits_(frac_bits),
        spectrum_{tile.fex.pass.spectrum.span().first(info_.size), frac_bits},
        recon_gains_(tile.fex.scratch.recon_gains.span().first(entry_.recon_scales.values.size())) {}

  // The order matters. The gains below the extension are measured before filling changes the
  // spectrum, and applied after it, so that bands are copied from unscaled coefficients. The base
  // level must be known before the scales are resolved, and the scales before the bands are
  // filled.
  Status extend() {
    zwmadp_freqex_copy_tile_arrays(tile_, info_);
    const std::span<int32_t> values = spectrum_.values;
    // Bins from the extension's start on are cleared before filling, unless reconstruction is
    // switched off.
    const int kept = tile_.plus.tables.switches.reconstruction_off ? info_.size : info_.end_bin;
    std::fill(std::copy_n(original_.begin(), kept, values.begin()), values.end(), 0);
    find_recon_gains();
    if (!tile_.bands.empty()) {
      entry_.base_level = zwmadp_freqex_base_level(tile_.stream, values.first(info_.end_bin), frac_bits_,
                                                   tile_.scale_sizes[0], tile_.params.code_mode);
      WMA_TRY(resolve_pass_scales(tile_, index_));
      WMA_TRY(fill_bands());
    }
    apply_recon_gains();
    // Filling may have changed the number of fractional bits, and the caller expects its own.
    spectrum_.restore(frac_bits_);
    std::ranges::copy(values, original_.begin());
    return Status::ok;
  }

 private:
  // An absolute scale is the level that a band is to get; at 0 or less it stays as it is.
  void find_recon_gains() {
    const auto gain_of = [&](int value) {
      return zwmadp_freqex_scale_to_gain(tile_.stream, tile_.params.recon_mode, value);
    };
    const ScaleSet& set = entry_.recon_scales;
    for (int k = 0, start = 0, index = 0; k < std::ssize(recon_gains_);
         start += info_.recon_band_sizes[k++]) {
      if (set.mode == ScaleMode::plain) {
        // A plain scale is a gain by itself and is not summed up.
        recon_gains_[k] = gain_of(set.values[k]);
      } else if ((index += set.values[k]) < 1) {
        recon_gains_[k] = fast_float_one;
      } else {
        const fast_float level =
            zwmadp_freqex_rms(spectrum_.values.subspan(start, info_.recon_band_sizes[k]), frac_bits_);
        // A silent band gets a gain of zero, which avoids dividing by its level.
        recon_gains_[k] = level.mantissa == 0 ? level : divided(gain_of(index), level);
      }
    }
  }

  void apply_recon_gains() {
    for (int k = 0, start = 0; k < std::ssize(recon_gains_); start += info_.recon_band_sizes[k++]) {
      for (int32_t& value : spectrum_.values.subspan(start, info_.recon_band_sizes[k]))
        value = amplified(value, recon_gains_[k]);
    }
  }

  // Parameters may serve several tiles: a copy keeps its frequency, and the noise does not repeat.
  BandParams params_of(const Band& band) {
    BandParams params = entry_.params[band.index];
    if (tile_.plus.tables.switches.frame_aligned_tiling) return params;
    if (params.mode == BandMode::noise) {
      int32_t& position = tile_.fex.slot(tile_.fex.pass.noise_positions, tile_.channel)[band.index];
      // Uses the position that the last tile left for this band and moves it on by the band's
      // size, wrapping at the table's length.
      params.vector += std::exchange(position, (position + band.size) % zwmadp_tbl_g_i_fex_noise_len);
    } else {
      // Scales the source with the tile: bin 300 of a tile of 512 is bin 150 of one of 256.
      params.vector = params.vector * info_.size / entry_.params_tile_size;
      params.second_vector = params.second_vector * info_.size / entry_.params_tile_size;
    }
    return params;
  }

  Status fill_bands() {
    const FillTarget target = {spectrum_, spectrum_.values,
                               zwmadp_freqex_init_pc_info(tile_.fex, tile_.channel).gains};
    for (const Band& band : tile_.bands) {
      const BandParams params = params_of(band);
      WMA_TRY(zwmadp_freqex_fill_noise(tile_, target, band, params));
      // The fill wrote over the band, so the original coefficients are added from the caller's
      // spectrum, which is unchanged until the end of extend().
      if (params.mode == BandMode::peaks) add_original(band, params.noise_gain);
    }
    return Status::ok;
  }

  void add_original(const Band& band, fast_float gain) {
    // The original still has the caller's fractional bits. If that is 8 and the spectrum is now at
    // 5, three more bits in the gain shift the product down to match.
    gain.frac_bits += frac_bits_ - spectrum_.frac_bits;
    for (int bin = band.start; bin < band.start + band.size; ++bin)
      spectrum_.values[bin] = saturating_add(spectrum_.values[bin], amplified(original_[bin], gain));
  }

  Tile& tile_;
  int index_;
  TileInfo& info_;
  TileInfo::Channel& entry_;
  std::span<int32_t> original_;
  int frac_bits_;
  Spectrum spectrum_;
  std::span<fast_float> recon_gains_;
};

}  // namespace

// Tiles of a pass must come in order, as their scales and noise positions build on earlier ones. A
// channel that follows another gets no extension of its own: it keeps its bins below the end bin
// and takes the rest from `followed`. For a tile without extension the end bin is the tile's size,
// so nothing is copied.
Status zwmadp_chex_recon_recon_fex(pro::zwmadp_plus_state& plus, int channel,
                                   const channel_ext::zwmadp_chex_tile& ring_tile,
                                   std::span<int32_t> spectrum, int frac_bits,
                                   std::span<const int32_t> followed) {
  const Pass& pass = plus.fex->pass;
  const int index = ring_tile.fex_info;
  // The index must lie within the pass and its record must have the size of the spectrum, since
  // the spans used later are cut by that size.
  const int leader = channel_ext::zwmadp_chex_get_fex_ch(plus, channel);
  if (index < 0 || index >= std::ssize(pass.tiles) || pass.tiles[index].size != std::ssize(spectrum) ||
      leader < 0)
    return report_corruption();
  if (leader != channel) {
    const int end_bin = pass.tiles[index].end_bin;
    if (followed.size() != spectrum.size()) return report_corruption();
    std::ranges::copy(followed.subspan(end_bin), spectrum.begin() + end_bin);
    return Status::ok;
  }
  zwmadp_freqex_switch_fex_domain(plus, Domain::reconstruction);
  Tile tile(plus, pass.channels, ring_tile.size);
  tile.channel = channel;
  return tile.has_channel(channel) ? RingExtender(tile, index, spectrum, frac_bits).extend() : Status::ok;
}

}  // namespace vemo::wma::frequency_ext
