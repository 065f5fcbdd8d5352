// Cutting a stretch of the spectrum into bands.
#pragma once

#include "wma/frequency_ext/tile.h"

namespace vemo::wma::frequency_ext {

// Divides `range` bins into at most as many bands as `sizes` has room for: `prefix` of the smallest size,
// then those of the shape. Returns the sizes written. Bands have a largest size, so they may fall short of
// the range.
std::span<int32_t> zwmadp_freqex_layout_bands(int range, const BandShape& shape, int prefix,
                                              std::span<int32_t> sizes);

// The fewest bands of the smallest size that a layout of `range` into `room` bands must begin with, so that
// they reach `among_core` or leave no room for the shape's bands. The same as trying each count in turn, in
// one pass.
int first_prefix_count(int range, const BandShape& shape, int room, int among_core);

// How the bands of a layout begin.
struct LayoutHead {
  int hole_count = 0;   // bands that fill a hole each; they start at Scratch::hole_starts
  int fixed_count = 0;  // those, and the narrow bands among the core's coefficients
};

// Groups the tile's scale bands into `count` parameter bands.
void zwmadp_freqex_split_bands(Tile& tile, int count, LayoutHead head = {});

// Where to look for holes, in the current mask.
struct HoleRange {
  int start = 0;
  int end = 0;
};

// Sets both kinds of bands of the current channel. With holes, this may lower its end bin.
void lay_out_channel(Tile& tile, std::optional<HoleRange> holes);

// Where the bands below the extension of a ring's tile stop.
enum class ReconEnd : uint8_t {
  limited,   // at the extension's start
  replaced,  // at their own frequency: the tile has no extension
  kept,      // as the first, but with no more bands than the second has below that start
};
std::span<int32_t> zwmadp_freqex_layout_recon(const Tile& tile, ReconEnd end, std::span<int32_t> room);

// How many of the bands that follow each other from `start` begin below `end`.
int count_bands_below(std::span<const int32_t> sizes, int start, int end);

}  // namespace vemo::wma::frequency_ext
