// The values that a band is filled with, before they get its level.
#pragma once

#include <span>

#include "wma/frequency_ext/bands.h"

namespace vemo::wma::frequency_ext {

// A walk, up or down, round the first `period` of some values.
struct Source {
  const int32_t* values = nullptr;
  int period = 0;
  int index = 0;
  bool is_reversed = false;

  // Goes on by the length of `out`.
  void take(std::span<int32_t> out);
};

// What has been taken for one scale band.
struct Excerpt {
  std::span<int32_t> values;
  int frac_bits = 0;
};

// A byte for each value: 1 if it counts.
using Selection = std::span<const uint8_t>;

// Raises the magnitudes, and keeps the signs.
void raise(Excerpt& excerpt, Exponent exponent);

// The RMS of the values selected; the second raises them first.
fast_float zwmadp_freqex_src_rms(const Excerpt& excerpt, Selection selected);
fast_float zwmadp_freqex_src_rms_pow(Excerpt& excerpt, Exponent exponent, Selection selected);
// Of those among the selected that are `marked`.
fast_float zwmadp_freqex_src_level(const Excerpt& excerpt, Selection marked, std::span<uint8_t> selected);

// Marks those of the values selected that come near their largest. Returns how many.
int zwmadp_freqex_peak_mask(const Excerpt& excerpt, Selection selected, int threshold_index,
                            std::span<uint8_t> peaks);

}  // namespace vemo::wma::frequency_ext
