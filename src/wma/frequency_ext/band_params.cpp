/*
 * Reads from the bit stream how each band is to be filled, and the scales of version 1. A
 * BandReader goes through the bands in order: read either repeats what an earlier channel of the
 * tile left in shared_, or takes the mode and then the details that the mode, the flags and the
 * preset allow. Either way vectors_ is told of the band, so a band without parameters has to go
 * through pass_over.
 */
#include "wma/frequency_ext/band_params.h"

#include "wma/frequency_ext/gains.h"

namespace vemo::wma::frequency_ext {
namespace {

// The symbols stand for the values from 2^raw_bits up to 169, and escapes for those below and above.
int zwmadp_freqex_dec_huff_esc(Tree tree, int raw_bits, int extra_bits, BitInput& bits) {
  constexpr int first_high = 170;
  const int symbol = zwmad_huff_dec_get(tree, bits);
  // With 4 raw bits, symbol 1 gives 16 and symbol 155 gives 170, which asks for 6 more bits and so
  // reaches 233.
  int value = symbol == 0 ? bits.number(raw_bits) : symbol + (1 << raw_bits) - 1;
  if (value == first_high) value += bits.number(6);
  return value << extra_bits | bits.number(extra_bits);
}

// With the fewest scale bins, a step is 9 / 512 of a decade.
V1Scale zwmadp_freqex_v1_scale_gain(const Tile& tile, int index) {
  // In units of 2^-27 of a decade. Each fine bit halves the step, so 1 fine bit makes it 9 / 1024.
  const int32_t decades = index * 9 << (18 - tile.fex.v1.scale_bins.fine_bits);
  return {index, at_depth(tile.stream, zwmadp_freqex_db_to_gain(decades))};
}

}  // namespace

V1Scale read_absolute_scale(Tile& tile) {
  const int value = zwmadp_freqex_dec_huff_esc(tile.plus.codes().fex.zwmadp_tbl_fex_v1_scale_abs, 4,
                                               tile.fex.v1.scale_bins.fine_bits, tile.bits);
  // A value is two index steps wide and gets the index of its centre: 10 covers 20 to 22 and gives
  // 21.
  return zwmadp_freqex_v1_scale_gain(tile, 2 * value + 1);
}

V1Scale read_relative_scale(Tile& tile, int previous_index) {
  const ScaleBins& bins = tile.fex.v1.scale_bins;
  const int value = zwmadp_freqex_dec_huff_esc(tile.plus.codes().fex.zwmadp_tbl_fex_v1_scale_delta, 6,
                                               bins.fine_bits, tile.bits);
  const int highest = 2 * bins.count;
  // With 234 bins, value 116 lowers the index by 2 and 117 raises it by 2; the clamp keeps the sum
  // within 0 to 468.
  return zwmadp_freqex_v1_scale_gain(tile, std::clamp(previous_index + 4 * value + 2 - highest, 0, highest));
}

BandReader::BandReader(Tile& tile, int half, bool& range_mode_sent)
    : tile_(tile),
      preset_(tile.settings.is_v1_syntax || tile.params.preset_mode == PresetMode::none ? nullptr
                                                                                        : tile.params.preset),
      shared_(tile.fex.slot(tile.fex.scratch.shared_params, half)),
      range_mode_sent_(range_mode_sent),
      vectors_(tile) {
  // The first channel starts with empty slots, so that nothing is repeated from an earlier tile.
  if (tile.ordinal() == 0) std::ranges::fill(shared_, std::nullopt);
}

Status BandReader::read(const Band& band, int scale_index, BandParams& params) {
  // Saved first because both ways of getting the parameters overwrite the whole struct.
  const fast_float earlier_noise_gain = params.noise_gain;
  if (!zwmadp_freqex_copy_ref_band(band, params)) {
    params = {.mode = read_mode()};
    WMA_TRY(read_details(band, params));
    if (tile_.settings.shared_params) shared_[band.index] = params;
  }
  // Read for each channel even when the other parameters are repeated; the shared copy was stored
  // before this gain was known.
  params.noise_gain = params.mode == BandMode::peaks_and_noise ? zwmadp_freqex_dec_band_gain(scale_index)
                                                               : earlier_noise_gain;
  vectors_.zwmadp_freqex_note_copy_band(band, params.mode);
  return tile_.bits.commit();
}

void BandReader::pass_over(const Band& band) {
  if (BandParams unused; !zwmadp_freqex_copy_ref_band(band, unused))
    vectors_.zwmadp_freqex_update_mv_ref(band, VectorUse::none, 0);
}

bool BandReader::zwmadp_freqex_copy_ref_band(const Band& band, BandParams& params) {
  const std::optional<BandParams>& shared = shared_[band.index];
  if (!shared) return false;
  params = *shared;
  vectors_.zwmadp_freqex_update_mv_ref(band, use_of(params.mode), params.vector);
  return true;
}

BandMode BandReader::read_mode() {
  using enum BandMode;
  BitInput& bits = tile_.bits;
  // A preset that rules out copy or noise saves the flag. Each flag() consumes a bit, so the order
  // of the conditions is the order in the stream.
  if (preset_ && !preset_->noise) return copy;
  if ((preset_ && !preset_->copy) || bits.flag()) return noise;
  const bool has_peaks = (preset_ ? preset_->peaks : tile_.own().flags.peaks) && bits.flag();
  const bool is_v1 = tile_.settings.is_v1_syntax;
  // Sent once in a tile, with the first band whose mode is read and is not noise. It comes ahead
  // of both returns because plain copies carry it too.
  if (is_v1 && !std::exchange(range_mode_sent_, true)) tile_.settings.mv_range_mode = bits.number(2);
  if (!has_peaks) return copy;
  return !is_v1 && tile_.params.param_f ? peaks : peaks_and_noise;
}

BandReader::Fields BandReader::fields_of(BandMode mode) const {
  const bool takes_exponent = mode != BandMode::peaks_and_noise;
  const ModeFlags& flags = tile_.own().flags;
  if (!preset_) return {flags.exponent && takes_exponent, flags.sign, true, flags.reverse};
  if (mode == BandMode::noise) return {preset_->noise_exponent, preset_->sign, true, preset_->noise_reverse};
  return {preset_->copy_exponent && takes_exponent, preset_->sign, preset_->copy, preset_->copy_reverse};
}

Status BandReader::read_details(const Band& band, BandParams& params) {
  BitInput& bits = tile_.bits;
  const Fields fields = fields_of(params.mode);
  if (fields.exponent) params.exponent = static_cast<Exponent>(read_one_of_three(bits));
  params.is_negated = fields.sign && bits.flag();
  if (fields.vector) WMA_TRY(vectors_.zwmadp_freqex_dec_mv(band, use_of(params.mode), params.vector));
  params.is_reversed = fields.reverse && bits.flag();
  if (params.is_reversed && tile_.settings.copies_from_anywhere()) return bits.corrupt();
  // With noise_hash, BandFiller works out the noise position itself, and no second vector is read.
  if (params.mode != BandMode::peaks_and_noise || tile_.settings.noise_hash) return Status::ok;
  return vectors_.zwmadp_freqex_dec_mv(band, VectorUse::noise_between_peaks, params.second_vector);
}

fast_float BandReader::zwmadp_freqex_dec_band_gain(int scale_index) {
  if (tile_.settings.is_v1_syntax) return read_relative_scale(tile_, scale_index).gain;
  // Symbols 0 to 32 stand for -16 to 16, so symbol 19 moves scale 40 to 43.
  const int change = zwmad_huff_dec_get(tile_.plus.codes().fex.zwmadp_tbl_fex_sc1_tile, tile_.bits) - 16;
  return zwmadp_freqex_scale_to_gain(tile_.stream, tile_.params.code_mode, scale_index + change);
}

}  // namespace vemo::wma::frequency_ext
