/*
 * Extends the spectra of a tile's channels beyond what the core coded. The tile's header is read
 * first; then, for each channel, the extender finds where the extension begins, lays out the
 * bands, and reads and fills them one by one. Version 1 sends a band's scale just before its
 * parameters, while the other syntax sends a channel's scales ahead of all its bands. Bits are
 * read in this same order, so a step cannot be moved or skipped, even for a channel whose spectrum
 * is not filled.
 */
#include "wma/frequency_ext/subframe_tile.h"

#include "wma/channel_ext/channel_ext.h"
#include "wma/frequency_ext/band_params.h"
#include "wma/frequency_ext/fill_masks.h"
#include "wma/frequency_ext/gains.h"
#include "wma/frequency_ext/layout.h"
#include "wma/frequency_ext/scales.h"
#include "wma/frequency_ext/split_halves.h"
#include "wma/frequency_ext/tile_params.h"
#include "wma/pro/scaling.h"

namespace vemo::wma::frequency_ext {
namespace {

// A band that is no louder has no parameters, and is filled with noise.
constexpr int scale_floor = ScaleBins().floor;

// One object serves all channels of a tile, because later channels can build on the first one's
// bins and scale index.
class SubframeExtender {
 public:
  explicit SubframeExtender(Tile& tile) : tile_(tile), plus_(tile.plus), settings_(tile.settings) {}

  Status extend(int channel) {
    tile_.channel = channel;
    if (plus_.options.fex_v1 && settings_.hole_widths_set) mark_own_coefficients(tile_);
    WMA_TRY(zwmadp_freqex_group_coded_end());
    // With shared parameters, the later channels keep the end bin and holes found for the first.
    if (!settings_.shared_params || tile_.ordinal() == 0) WMA_TRY(zwmadp_freqex_set_channel_bins());
    if (holes_) zwmadp_freqex_first_hole_bin(tile_);
    lay_out_channel(tile_, holes_);
    scales_ = zwmadp_freqex_init_pc_info(tile_.fex, channel);

    // A derived channel only reads its parameters.
    pro::ChannelSpectrum& own = plus_.core.spectra[channel];
    const int frac_bits = own.shift - own.step_frac_bits;
    // The empty span marks a derived channel for the methods below: run_halves() then neither
    // splits nor joins, and base_level() returns 0.
    spectrum_ = {{plus_.audio.ch_info[channel].coef, own.is_derived ? 0 : static_cast<size_t>(tile_.size)},
                 frac_bits};
    WMA_TRY(!settings_.is_v1_syntax  ? run_tiled_bands()
            : settings_.split_halves ? run_halves()
                                     : run_v1_bands(0));
    if (!plus_.core.is_scaled) spectrum_.restore(frac_bits);
    // The shift follows any change of the fraction bits: if they went from 12 to 11, it drops by
    // 1. This has to come after restore(), which works on the same spectrum.
    own.shift += spectrum_.frac_bits - frac_bits;
    return Status::ok;
  }

 private:
  // Takes the highest coded end among the channels that this one depends on, or among all with
  // shared parameters. The result can be checked against the core's own figure only if every coded
  // channel was counted, as the highest might otherwise be among those left out.
  Status zwmadp_freqex_group_coded_end() {
    const Subframe& subframe = plus_.audio.subframe;
    const unsigned depended_on =
        settings_.shared_params ? ~0U : plus_.masks.dependencies[tile_.channel].channels;
    int end = 0;
    int counted = 0;
    for (const int c : subframe.channels()) {
      if (channel_ext::zwmadp_chex_get_fex_ch(plus_, c) != c || !(depended_on >> c & 1)) continue;
      end = std::max(end, plus_.core.spectra[c].coded_end);
      ++counted;
    }
    tile_.full_coded_end = end;
    // Each half has half the bins, so a full end of 300 becomes 150.
    tile_.coded_end = end >> settings_.split_halves;
    const bool disagrees =
        std::min(end, subframe.size_adj) != std::min(plus_.core.coded_end, subframe.size_adj);
    return counted == subframe.coded_ch_count && disagrees ? report_corruption() : Status::ok;
  }

  // Finds where the regular bands start, and the range of holes to get bands of their own, if any.
  // With hole bands, a start bin of 200, a coded end of 260 and a cutoff of 400, the holes are
  // sought from 200 to 260 and the regular bands start at 260. With a coded end of 180 there is no
  // hole range, and they start at 200.
  Status zwmadp_freqex_set_channel_bins() {
    const bool has_hole_bands = plus_.options.plus_mode == pro::PlusMode::tiled_v3 && !settings_.is_v1_syntax;
    const int limit = has_hole_bands ? settings_.cutoff_bin : INT32_MAX;
    const int core_end = std::min(tile_.coded_end, limit);
    holes_.reset();
    if (!tile_.own().start_at_coded_end) {
      if (has_hole_bands && settings_.start_bin < tile_.coded_end) holes_ = {settings_.start_bin, core_end};
      full_end_bin_ = holes_ ? core_end : std::min(settings_.start_bin, limit);
    } else if (settings_.copies_from_anywhere()) {
      full_end_bin_ = 0;
    } else if (has_hole_bands) {
      if (settings_.stop_flag) holes_ = {0, core_end};
      full_end_bin_ = core_end;
    } else {
      // Counted in bins of the whole spectrum, as the shift for split halves is still to come.
      full_end_bin_ = settings_.stop_flag ? zwmadp_freqex_first_hole_bin(tile_) : tile_.full_coded_end;
    }
    tile_.end_bin = full_end_bin_ >> settings_.split_halves;
    return full_end_bin_ > tile_.size ? report_corruption() : Status::ok;
  }

  // The part of the spectrum that a half covers: with 512 values split, half 1 is 256 to 511.
  // Unsplit, half 0 is the whole.
  FillTarget zwmadp_freqex_advance_arrays(int half) {
    const size_t length = spectrum_.values.size() >> settings_.split_halves;
    const fast_float step = plus_.tables.switches.whole_band
                                ? pro::zwmadp_qst_calc_quant_step_pro(plus_.core.header.quant_idx.db)
                                : fast_float{};
    return {spectrum_, spectrum_.values.subspan(half * length, length), scales_.gains, step};
  }

  // A band without parameters is still reported to the reader, and still filled, with the defaults
  // of BandParams.
  Status run_band(BandReader& reader, const FillTarget& target, const Band& band, bool has_params) {
    BandParams params;
    if (has_params) {
      WMA_TRY(reader.read(band, scales_.indexes[band.first_scale], params));
    } else {
      reader.pass_over(band);
    }
    return zwmadp_freqex_fill_noise(tile_, target, band, params);
  }

  // --- Version 1 ---

  Status run_halves() {
    const bool is_rebuilt = !plus_.tables.switches.reconstruction_off && !spectrum_.values.empty();
    // The extension starts at a pair, so the core's last coefficient is kept out of it if it would be in.
    int32_t* odd_one = is_rebuilt && full_end_bin_ % 2 ? &spectrum_.values[full_end_bin_ - 1] : nullptr;
    // With an end bin of 301, the last coefficient is 300. Its pair is entry 150 of each half,
    // where the extension starts, so it is taken out before the split and put back after the join,
    // shifted to the fraction bits of that time.
    const fast_float kept = {spectrum_.frac_bits, odd_one ? std::exchange(*odd_one, 0) : 0};
    if (is_rebuilt) split_into_halves(spectrum_);
    // Both halves run even when nothing is rebuilt, as their parameters still have to be read.
    for (const int half : {0, 1}) WMA_TRY(run_v1_bands(half));
    if (is_rebuilt) join_halves(spectrum_);
    if (odd_one && kept.mantissa != 0 && settings_.kind != Kind::replacing)
      *odd_one = shift_right(kept.mantissa, kept.frac_bits - spectrum_.frac_bits);
    return Status::ok;
  }

  // Only the first scale of the first channel is absolute; the others are relative to the one
  // before.
  V1Scale read_v1_scale(int half) {
    const bool is_first = !first_index_ && tile_.ordinal() == 0 && half == 0;
    const V1Scale scale = is_first ? read_absolute_scale(tile_) : read_relative_scale(tile_, previous_index_);
    if (is_first) first_index_ = scale.index;
    previous_index_ = scale.index;
    return scale;
  }

  Status run_v1_bands(int half) {
    // Each channel starts from the tile's first index, not from where the last channel ended. If
    // that was 40 and the first half ends at 33, the second half goes on from 33, but the next
    // channel from 40 again.
    if (half == 0) previous_index_ = first_index_.value_or(0);
    const FillTarget target = zwmadp_freqex_advance_arrays(half);
    BandReader reader(tile_, half, range_mode_sent_);
    for (Band& band : tile_.bands) {
      zwmadp_freqex_band_prepare(tile_, band);
      // A band with no bins left sends no scale, and leaves previous_index_ as it was.
      const V1Scale scale = zwmadp_freqex_count_band_bins(band) > 0 ? read_v1_scale(half) : V1Scale();
      WMA_TRY(tile_.bits.commit());
      scales_.indexes[band.index] = scale.index;
      scales_.gains[band.index] = scale.gain;
      WMA_TRY(run_band(reader, target, band, scale.index > scale_floor));
    }
    return Status::ok;
  }

  // --- Versions 2 and 3 ---

  int base_level() const {
    if (tile_.scale_sizes.empty() || spectrum_.values.empty()) return 0;
    return zwmadp_freqex_base_level(tile_.stream, spectrum_.values.first(tile_.end_bin), spectrum_.frac_bits,
                                    tile_.scale_sizes[0], tile_.params.code_mode);
  }

  // Turns what was read into the indexes and gains of the channel.
  void resolve_scales(const ScaleSet& set) {
    // The first channel's indexes and gains must already be resolved, which they are if channels
    // are extended in order.
    const ChannelScales first = zwmadp_freqex_init_pc_info(tile_.fex, tile_.first_channel());
    const auto gain_of = [&](int value) {
      return zwmadp_freqex_scale_to_gain(tile_.stream, tile_.params.code_mode, value);
    };
    // An absolute set starts from 0, as its first value is the level itself: 40, -2, 3 become 40,
    // 38, 41. From a base level of 50, -1 and 2 become 49 and 51.
    int index = set.mode == ScaleMode::from_base_level ? base_level() : 0;
    for (size_t i = 0; i < set.values.size(); ++i) {
      if (set.mode == ScaleMode::from_first_channel) {
        // The gain is taken from the difference alone, so it has to be worked out before the next
        // line turns that into an index.
        scales_.gains[i] = zwmadp_fflt_mpy(gain_of(set.values[i]), first.gains[i]);
        set.values[i] += first.indexes[i];
      } else {
        set.values[i] = index += set.values[i];
        scales_.gains[i] = gain_of(index);
      }
    }
  }

  bool zwmadp_freqex_band_params_present(const Band& band, ScaleMode mode) const {
    const std::span<int32_t> indexes = scales_.indexes.subspan(band.first_scale, band.scale_count);
    if (zwmadp_freqex_count_band_bins(band) == 0) {
      std::ranges::fill(indexes, 0);
      return false;
    }
    // Only absolute indexes are compared with the floor, and one scale above it is enough. The
    // factor brings them to the floor's unit: with a code_mode of 3, an index of 10 counts as 30.
    return mode != ScaleMode::absolute || tile_.params.code_mode * std::ranges::max(indexes) > scale_floor;
  }

  Status run_tiled_bands() {
    const int end = settings_.recon_follows ? tile_.coded_end : INT32_MAX;
    // Scales that are not sent keep index 0 and a zero gain.
    std::ranges::fill(scales_.indexes, 0);
    std::ranges::fill(scales_.gains, fast_float{});
    // A view of the channel's indexes, so that decoding and resolve_scales() both work in place.
    ScaleSet set = {.values =
                        scales_.indexes.first(count_bands_below(tile_.scale_sizes, tile_.end_bin, end))};
    WMA_TRY(zwmadp_freqex_dec_scales(tile_, {&set, 1}));
    // Must precede the filling, as the base level is measured on the spectrum.
    resolve_scales(set);

    const FillTarget target = zwmadp_freqex_advance_arrays(0);
    BandReader reader(tile_, 0, range_mode_sent_);
    for (Band& band : tile_.bands) {
      if (band.start >= end) break;
      zwmadp_freqex_band_prepare(tile_, band);
      WMA_TRY(run_band(reader, target, band, zwmadp_freqex_band_params_present(band, set.mode)));
    }
    return Status::ok;
  }

  Tile& tile_;
  pro::zwmadp_plus_state& plus_;
  const Settings& settings_;

  // Of the current channel; with shared parameters, the first two are the first channel's.
  int full_end_bin_ = 0;
  std::optional<HoleRange> holes_;
  ChannelScales scales_;
  Spectrum spectrum_;

  // Version 1.
  std::optional<int> first_index_;
  int previous_index_ = 0;
  bool range_mode_sent_ = false;
};

}  // namespace

// The header has to be read before the extender is made, since the settings it fills in decide the
// path of every channel.
Status zwmadp_freqex_dec_tile(Tile& tile) {
  const pro::PlusOptions& options = tile.plus.options;
  WMA_TRY(options.fex_v1                                 ? zwmadp_freqex_dec_v1_params(tile)
          : options.plus_mode == pro::PlusMode::tiled_v2 ? zwmadp_freqex_dec_tile_params_v2(tile)
                                                         : zwmadp_freqex_dec_tile_params_v3(tile));
  if (options.plus_v2 && tile.settings.split_halves) return report_corruption();
  SubframeExtender extender(tile);
  for (const int c : tile.plus.audio.subframe.channels()) {
    if (tile.has_channel(c)) WMA_TRY(extender.extend(c));
  }
  return Status::ok;
}

}  // namespace vemo::wma::frequency_ext
