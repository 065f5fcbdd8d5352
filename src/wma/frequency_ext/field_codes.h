// The codes that the versions of the parameter syntax share. All read as part of an element.
#pragma once

#include <array>
#include <bit>
#include <span>

#include "wma/bit_input.h"

namespace vemo::wma::frequency_ext {

// The bands of a layout fall into classes, which begin at these bands and have a relative size each.
inline constexpr int zwmadp_tbl_g_i_fex_num_band_size = 4;
using SizeTable = std::array<int, zwmadp_tbl_g_i_fex_num_band_size>;
inline constexpr SizeTable zwmadp_tbl_g_rgi_fex_n_bands_at_size = {0, 2, 4, 8};
inline constexpr SizeTable zwmadp_tbl_g_rgi_fex_band_sizes_m = {1, 2, 4, 8};
inline constexpr SizeTable zwmadp_tbl_g_rgi_fex_band_sizes_m_linear_slope = {2, 3, 4, 5};

// How many bands there are, and their sizes relative to each other.
struct BandShape {
  bool slope_table = false;
  bool flat_sizes = false;
  bool explicit_sizes = false;
  int num_bands = 0;
  int num_bands_coded = 0;        // as many or fewer: bands may share all parameters but their scale
  std::span<int32_t> band_sizes;  // room for the most bands; with explicit_sizes, each is 1 or more

  int template_size(int band) const;
  int relative_size(int band) const { return explicit_sizes ? band_sizes[band] : template_size(band); }
};

// A sum of fields that goes on while the field is all ones and the sum is below `limit`.
int read_continued(int width, BitInput& bits, int limit = 1 << 20);

// 0, 1 or 2, from the codewords 0, 10 and 11.
inline int read_one_of_three(BitInput& bits) { return bits.flag() ? 1 + bits.number(1) : 0; }

// A sign bit, for a magnitude.
inline int with_sign(int magnitude, BitInput& bits) { return bits.flag() ? -magnitude : magnitude; }

// In Hz.
int zwmadp_freqex_dec_freq(BitInput& bits);
int zwmadp_freqex_dec_size_step(BitInput& bits);

// The two counts, for bands of the template's sizes. `width` is that of a plain count.
Status zwmadp_freqex_dec_num_bands(int width, BandShape& shape, BitInput& bits);

// The flags, the count, and the sizes if they are explicit. With `must_differ` they cannot be the template's.
Status zwmadp_freqex_dec_band_layout(int width, BandShape& shape, BitInput& bits, bool must_differ = false);

}  // namespace vemo::wma::frequency_ext
