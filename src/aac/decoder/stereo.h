// The tools that work band by band on one channel or a pair: M/S, noise substitution and intensity stereo
// (ISO/IEC 14496-3, 4.6.8 and 4.6.13).
#pragma once

#include <array>
#include <cstdint>

#include "aac/decoder/records.h"

namespace vemo::aac {

// 2^(-k/4), Q28.
inline constexpr std::array<int32_t, 4> intensity_gains = {0x10000000, 0x0D744FCD, 0x0B504F33, 0x09837F05};

// The largest number whose square is at most `value`.
uint32_t zaacd_isqrt64(uint64_t value);

class NoiseGenerator {
 public:
  NoiseGenerator() = default;
  explicit NoiseGenerator(uint32_t state) : state_(state) {}

  uint32_t state() const { return state_; }
  // Fills a band with noise whose energy is 2^(energy / 2).
  void fill(int32_t energy, int32_t* lines, int width);

 private:
  uint32_t state_ = 0;
};

// Sum and difference, in place.
void mid_side(int32_t* left, int32_t* right, int width);

// right = left x 2^(-position / 4), with `sign` (1 or -1) and the sign that the intensity codebook stands
// for.
void zaacd_sp_istero(const int32_t* left, int32_t position, int width, uint8_t book, int sign,
                     int32_t* right);

// Applies the three tools to every channel of the block.
void apply_band_tools(RawBlock& block, NoiseGenerator& noise);

}  // namespace vemo::aac
