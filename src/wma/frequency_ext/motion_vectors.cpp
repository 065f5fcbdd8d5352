/*
 * Finds where a band's content comes from: a bin of the spectrum for a copy, a position in the
 * noise table otherwise. zwmadp_freqex_dec_mv bounds the possible vectors, narrows them to a
 * window and reads a cell of it, either plainly or relative to a cell predicted from a reference.
 * The references carry over from band to band, so bands must come in order, and a band whose
 * vector was not read must still go through zwmadp_freqex_update_mv_ref.
 */
#include "wma/frequency_ext/motion_vectors.h"

#include "wma/pro/tile_header.h"

namespace vemo::wma::frequency_ext {
namespace {

constexpr int highest_noise_vector = 255;

// The cell expected, another of the eighth around it, or one of the rest.
int read_predicted_cell(const MvBins& bins, int expected, BitInput& bits) {
  if (!bits.flag()) return expected;
  const int eighth = bins.eighth_max + 1;
  // The flag has ruled out the expected cell, so the window needs eighth_max codes and the value
  // eighth_max is free to mean the rest. With eighth_max 7, sixteenth_max 3 and cell 20 expected
  // of 64, the window is 17 to 24: code 2 is cell 19, code 3 skips to 21, and a far code of 17
  // becomes 25.
  const int first = std::clamp(expected - bins.sixteenth_max, 0, bins.count - eighth);
  const int near = bits.number(bins.eighth_bits);
  if (near != bins.eighth_max) return first + near + (first + near >= expected);
  const int far = pro::zwmadp_freqex_get_trunc_bin(bins.rest_bits, bins.rest_spare, bits);
  return far < first ? far : far + eighth;
}

// The one of `places` that lies in `cell` as `reference` does in its own.
int place_in_cell(int cell, int cells, int reference, int places) {
  if (places <= cells) return cell;
  // Rounds up to the first place of a cell. With 256 places in 64 cells, a reference of 41 in cell
  // 10 gives 49 for cell 12, two cells of four places further on. References at either edge of
  // their cell go to the same edge of the new one.
  const auto first_of = [&](int i) { return (i * places + cells - 1) / cells; };
  const int own = zwmadp_freq_ex_quant(reference, cells, 0, places - 1);
  if (reference == first_of(own)) return first_of(cell);
  if (reference == first_of(own + 1) - 1) return first_of(cell + 1) - 1;
  return (cells + 2 * cells * reference + 2 * places * (cell - own)) / (2 * cells);
}

}  // namespace

bool VectorReader::copies_in_place(const Band& band) const {
  return tile_.settings.copies_from_anywhere() && band.start < tile_.coded_end;
}

// The highest start that keeps the whole band below the limit. It is negative when the band is
// larger than the room for its source, which zwmadp_freqex_dec_mv reports as corruption.
int VectorReader::highest_source(const Band& band) const {
  const Settings& settings = tile_.settings;
  const bool is_below_band = band.is_hole || settings.kind == Kind::below_band;
  const bool is_anywhere = settings.copies_from_anywhere();
  const int limit = is_below_band ? band.start : is_anywhere ? tile_.size : tile_.end_bin;
  int end = std::min(limit, std::max(band.start, tile_.coded_end + (is_anywhere ? band.size : 0)));
  if (is_below_band && settings.extension_count > 0)
    end += band.size - tile_.bin_of(1000 * settings.extension_count);
  return std::min(end, tile_.size) - band.size;
}

bool VectorReader::zwmadp_freqex_mv_predicted(const Band& band, VectorUse use) const {
  const Settings& settings = tile_.settings;
  // Copies that are not in place are predicted once an earlier band has set has_copied_; until
  // then the reference rests on no vector that was read.
  if (!settings.is_v1_syntax) return false;
  if (use != VectorUse::copy) return settings.predicts_noise_vectors;
  return copies_in_place(band) || (has_copied_ && settings.predicts_copy_vectors);
}

int VectorReader::zwmadp_freqex_mv_ref(const Band& band, VectorUse use, int top) const {
  if (use == VectorUse::copy) return copies_in_place(band) ? band.start : std::min(copy_reference_, top);
  return (use == VectorUse::noise ? noise_reference_ : second_reference_) % (top + 1);
}

Status VectorReader::zwmadp_freqex_dec_mv(const Band& band, VectorUse use, int& vector) {
  BitInput& bits = tile_.bits;
  const MvBins& bins = tile_.settings.mv_bins;
  const int top = use == VectorUse::copy ? highest_source(band) : highest_noise_vector;
  if (top < 0) return bits.corrupt();
  const int widths[] = {top, top / 2, 2 * bins.count - 1, 4 * bins.count - 1};
  const int wanted = use == VectorUse::copy ? widths[tile_.settings.mv_range_mode] : top;
  const int width = std::min(std::max(wanted, bins.count), top);

  int low = top - width;
  if (zwmadp_freqex_mv_predicted(band, use)) {
    const int reference = zwmadp_freqex_mv_ref(band, use, top);
    if (reference > top) return bits.corrupt();
    // Centres the window on the reference but keeps it within 0 to top. With top 1000 and width
    // 255, a reference of 500 gives 373 to 628.
    low = std::clamp(reference - width / 2, 0, low);
    const int expected = zwmadp_freq_ex_quant(reference, bins.count, low, low + width);
    vector = low +
             place_in_cell(read_predicted_cell(bins, expected, bits), bins.count, reference - low, width + 1);
  } else {
    const int cell = bits.number(std::min(ceil_log2(width + 1), bins.bits));
    vector = zwmadp_freq_ex_inv_quant_cter(cell, bins.count, low, top);
  }
  if (vector < low || vector > low + width) return bits.fail(Status::corrupt);
  zwmadp_freqex_update_mv_ref(band, use, vector);
  return Status::ok;
}

void VectorReader::zwmadp_freqex_update_mv_ref(const Band& band, VectorUse use, int vector) {
  if (use == VectorUse::noise) noise_reference_ = vector + band.size;
  if (use == VectorUse::noise_between_peaks) {
    second_reference_ = vector + band.size;
  } else if (!copies_in_place(band)) {
    // A noise band moves the copy reference on by its own size, so that the next copy keeps its
    // distance: a copy of 16 bins from 100 leaves 116, and 8 bins of noise make it 124.
    copy_reference_ = (use == VectorUse::copy ? vector : copy_reference_) + band.size;
  }
}

void VectorReader::zwmadp_freqex_note_copy_band(const Band& band, BandMode mode) {
  has_copied_ |= use_of(mode) == VectorUse::copy && !copies_in_place(band);
}

}  // namespace vemo::wma::frequency_ext
