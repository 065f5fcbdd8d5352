/*
 * Fills one band of a channel's spectrum from other coefficients or a noise table, scaled towards
 * the level that was sent. zwmadp_freqex_fill_noise builds a BandFiller for a single band, whose
 * mode picks the source and the fill method. for_each_part cuts the band into scale bands and
 * lends each method a Part, made of views into shared scratch buffers, and
 * zwmadp_freqex_apply_band does the writing. All values share the spectrum's frac_bits, which can
 * drop in the middle of a band.
 */
#include "wma/frequency_ext/band_fill.h"

#include "wma/frequency_ext/gains.h"
#include "wma/frequency_ext/source.h"

namespace vemo::wma::frequency_ext {
namespace {

fast_float times(fast_float a, int n) { return zwmadp_fflt_mpy(a, fast_float_from_int(n)); }

class BandFiller {
 public:
  BandFiller(Tile& tile, const FillTarget& target, const Band& band, const BandParams& params)
      : tile_(tile),
        target_(target),
        band_(band),
        params_(params),
        end_(std::min(band.start + band.size, tile.coded_size() >> tile.stream.rate_shift)) {}

  Status fill() {
    if (end_ <= band_.start) return Status::ok;
    if (params_.mode == BandMode::noise) return fill_whole(noise_from(params_.vector));
    const std::optional<Source> source = copy_source();
    if (!source) return report_corruption();
    if (params_.mode == BandMode::copy) return fill_whole(*source);
    return params_.mode == BandMode::peaks ? fill_peaks(*source) : fill_peaks_and_noise(*source);
  }

 private:
  // One scale band.
  struct Part {
    int start;
    fast_float gain;
    Excerpt excerpt;
    std::span<uint8_t> fill;    // the bins whose level counts
    std::span<uint8_t> marked;  // the bins to write, as far as they may be
  };

  const int32_t* noise() const { return tile_.plus.codes().fex.zwmadp_tbl_fex_noise; }

  Source noise_from(int position) const {
    return {noise(), zwmadp_tbl_g_i_fex_noise_len, position % zwmadp_tbl_g_i_fex_noise_len,
            params_.is_reversed};
  }

  // A source that would run into its own band repeats instead. A reversed one's vector counts down from the
  // band.
  std::optional<Source> copy_source() const {
    const Settings& settings = tile_.settings;
    const int32_t* bins = target_.bins.data();
    const int distance = band_.start - params_.vector;
    if (distance < band_.size && settings.extension_count == 0 && !settings.copies_from_anywhere())
      return std::nullopt;
    // For a band at 500, vector 0 starts at bin 499 and vector 400 at bin 99, reading downwards; a
    // vector of 500 or more leaves nothing to read.
    if (params_.is_reversed)
      return distance > 0 ? std::optional(Source{bins, distance, distance - 1, true}) : std::nullopt;
    if (params_.vector + band_.size > std::ssize(target_.bins)) return std::nullopt;
    // A band of 100 bins at 500 with vector 460 gets bins 460 to 499 over and over, so it does not
    // read what it has just written.
    return Source{bins + params_.vector, distance > 0 ? distance : band_.size};
  }

  template <typename Step>
  Status for_each_part(Source source, Step step) {
    Scratch& scratch = tile_.fex.scratch;
    for (int k = band_.first_scale, start = band_.start; start < end_; start += tile_.scale_sizes[k++]) {
      const int count = std::min(tile_.scale_sizes[k], end_ - start);
      // Read afresh for each part, since writing the part before may have taken fraction bits from
      // the spectrum.
      const int frac_bits = source.values == noise() ? noise_frac_bits : target_.spectrum.frac_bits;
      // The source and fill views start at the front of their buffers, and the next part
      // overwrites them. The marks lie at the bin's own position, so those of the whole band
      // outlast the pass.
      Part part = {start,
                   target_.gains[k],
                   {scratch.source_bins.span().first(count), frac_bits},
                   scratch.fill_bins.span().first(count),
                   scratch.peak_bins.span().subspan(start, count)};
      source.take(part.excerpt.values);
      for (int i = 0; i < count; ++i) part.fill[i] = may_fill(start + i);
      WMA_TRY(step(part));
    }
    return Status::ok;
  }

  bool may_fill(int bin) const { return !band_.fill_mask || pro::has_bin(band_.fill_mask, bin); }

  int mark_peaks(const Part& part) const {
    return zwmadp_freqex_peak_mask(part.excerpt, part.fill, tile_.settings.peak_threshold_index, part.marked);
  }

  Status fill_whole(Source source) {
    return for_each_part(source, [&](Part& part) {
      std::ranges::fill(part.marked, 1);
      // Dividing by the source's level cancels its loudness: with a gain of 6 and a level of 2, a
      // value of 4 becomes 12.
      const fast_float level = zwmadp_freqex_src_rms_pow(part.excerpt, params_.exponent, part.fill);
      return zwmadp_freqex_apply_band(part, divided(part.gain, level), params_.is_negated);
    });
  }

  Status fill_peaks(Source source) {
    return for_each_part(source, [&](Part& part) {
      raise(part.excerpt, params_.exponent);
      mark_peaks(part);
      return write_marked(part, divided(part.gain, target_.tile_step), params_.is_negated);
    });
  }

  fast_float noise_gain_of(const Part& part) const {
    return tile_.is_in_ring() ? zwmadp_fflt_mpy(params_.noise_gain, part.gain) : params_.noise_gain;
  }

  Status fill_peaks_and_noise(Source source) {
    // Also keeps the divisor for the hash below at 256 or more.
    if (band_.size > zwmadp_tbl_g_iFexMaxNoiseBandSize) return report_corruption();
    int all_peaks = 0;
    WMA_TRY(for_each_part(source, [&](Part& part) {
      const int peaks = mark_peaks(part);
      if (peaks == 0) return report_corruption();
      all_peaks += peaks;
      // The peaks get what the noise leaves of the band's gain.
      const auto bins = static_cast<int>(std::ranges::count(part.fill, 1));
      // 16 bins at gain 5 make 80; with 4 peaks and a noise gain of 1, the 12 other bins take 12,
      // and each peak gets 68 / 4 = 17.
      const fast_float rest = fflt_add(times(part.gain, bins), times(noise_gain_of(part), peaks - bins));
      return write_marked(part, divided(rest, fast_float_from_int(peaks)), params_.is_negated);
    }));
    // Needs the peaks of the whole band, so the first pass has to end before the noise is placed.
    // Vector 37, 8 peaks, size 96 and start 512 give 5 + 60 + 200 = 265.
    const int hash = (params_.vector + all_peaks) % 10 + 10 * (band_.size % 10) + 100 * (band_.start % 10);
    const int offset = tile_.settings.noise_hash ? hash % (zwmadp_tbl_g_i_fex_noise_len + 1 - band_.size)
                                                 : params_.second_vector;
    return for_each_part(noise_from(offset), [&](Part& part) {
      // Turns the peaks marked in the first pass into the bins between them, which works because a
      // mark is 0 or 1.
      for (uint8_t& mark : part.marked) mark ^= 1;
      return write_marked(part, noise_gain_of(part), false);
    });
  }

  Status write_marked(const Part& part, fast_float gain, bool is_negated) {
    const fast_float level = zwmadp_freqex_src_level(part.excerpt, part.marked, part.fill);
    return zwmadp_freqex_apply_band(part, divided(gain, level), is_negated);
  }

  Status zwmadp_freqex_apply_band(const Part& part, fast_float factor, bool is_negated) {
    const Settings& settings = tile_.settings;
    const bool may_overwrite = settings.copies_from_anywhere() || tile_.plus.options.chex_enabled;
    const bool is_above_core = tile_.own().start_at_coded_end && !settings.stop_flag;
    if (is_negated) factor.mantissa = wrap_neg(factor.mantissa);
    for (int i = 0; i < std::ssize(part.marked); ++i) {
      if (!part.marked[i]) continue;
      int32_t& bin = target_.bins[part.start + i];
      const bool is_written = settings.kind == Kind::replacing || may_fill(part.start + i);
      // A coefficient in the way is an error unless overwriting is allowed. Above the core that
      // holds even for a bin that the mask would have skipped.
      if (bin != 0 && !may_overwrite && (is_written || is_above_core)) return report_corruption();
      if (is_written) bin = scaled({part.excerpt.frac_bits, part.excerpt.values[i]}, factor);
    }
    return Status::ok;
  }

  int32_t scaled(fast_float value, fast_float factor) const {
    const fast_float product = zwmadp_fflt_mpy(zwmadp_norm_ff_rev(value), factor);
    const int shift = product.frac_bits - target_.spectrum.frac_bits;
    if (product.mantissa == 0 || shift >= 32) return 0;
    // A negative shift means that the product has fewer fraction bits than the spectrum. With 10
    // against 12, all values lose 2 bits and the mantissa is stored as it is.
    if (shift < 0) target_.spectrum.make_room(-shift);
    return product.mantissa >> std::max(shift, 0);
  }

  Tile& tile_;
  const FillTarget& target_;
  const Band& band_;
  const BandParams& params_;
  int end_;  // of the band, or of what the output's rate can hold
};

}  // namespace

void Spectrum::make_room(int bits) {
  for (int32_t& value : values) value = shift_right(value, bits);
  frac_bits -= bits;
}

// Bits that make_room dropped come back as zeros: going from 10 to 12 turns 5 into 20.
void Spectrum::restore(int wanted_frac_bits) {
  const int bits = wanted_frac_bits - std::exchange(frac_bits, wanted_frac_bits);
  if (bits == 0) return;
  for (int32_t& value : values) value = saturating_shift_left(value, bits);
}

Status zwmadp_freqex_fill_noise(Tile& tile, const FillTarget& target, const Band& band,
                                const BandParams& params) {
  if (tile.plus.tables.switches.reconstruction_off || target.bins.empty()) return Status::ok;
  return BandFiller(tile, target, band, params).fill();
}

}  // namespace vemo::wma::frequency_ext
