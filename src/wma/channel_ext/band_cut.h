// The bands into which channel extension cuts a tile's spectrum.
#pragma once

#include <array>
#include <span>

#include "wma/channel_ext/param_block.h"
#include "wma/pro/plus_options.h"

namespace vemo::wma::channel_ext {

// In a small tile some bands are empty.
struct BandCut {
  int count = 0;
  std::array<int, max_bands> sizes{};
  int choice_start = 0;  // the first bin of the band that the configuration chooses

  std::span<int> bands() { return std::span(sizes).first(count); }
  std::span<const int> bands() const { return std::span(sizes).first(count); }

  // The last band for a bin beyond them all.
  int band_of(int bin) const;
};

// Splits the last band, or joins the first two, until there are `count`.
void change_band_count(BandCut& cut, int count);
// Scales the bands so that they add up to `total`.
void change_total(BandCut& cut, int total);

BandCut zwmadp_chex_init_tile_config(pro::PlusMode plus_mode, const BandConfig& config, int tile_size);

}  // namespace vemo::wma::channel_ext
