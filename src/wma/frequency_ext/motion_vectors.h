// Where the source of a band lies: in the spectrum, or in the table of noise.
#pragma once

#include "wma/frequency_ext/tile.h"

namespace vemo::wma::frequency_ext {

enum class VectorUse : uint8_t { copy, noise, noise_between_peaks, none };

constexpr VectorUse use_of(BandMode mode) {
  return mode == BandMode::noise ? VectorUse::noise : VectorUse::copy;
}

// For the bands of one channel, in order. The syntax of version 1 predicts that a source continues the last.
class VectorReader {
 public:
  explicit VectorReader(Tile& tile) : tile_(tile) {}

  Status zwmadp_freqex_dec_mv(const Band& band, VectorUse use, int& vector);

  // For a band whose vector was not read.
  void zwmadp_freqex_update_mv_ref(const Band& band, VectorUse use, int vector);
  // After each band that has parameters.
  void zwmadp_freqex_note_copy_band(const Band& band, BandMode mode);

 private:
  bool copies_in_place(const Band& band) const;
  int highest_source(const Band& band) const;
  bool zwmadp_freqex_mv_predicted(const Band& band, VectorUse use) const;
  int zwmadp_freqex_mv_ref(const Band& band, VectorUse use, int top) const;

  Tile& tile_;
  bool has_copied_ = false;
  int copy_reference_ = 0;
  int noise_reference_ = 0;
  int second_reference_ = 0;
};

}  // namespace vemo::wma::frequency_ext
