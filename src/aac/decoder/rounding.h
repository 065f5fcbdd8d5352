#pragma once

#include <cstdint>

#include "aac/decoder/records.h"
#include "common/fixed_point.h"

namespace vemo::aac {

// A time sample as PCM of `Bits` bits, saturated. Half a step is added away from zero before the shift, so
// negative values come out one step low.
template <int Bits>
constexpr int32_t biased_pcm(int32_t sample) {
  constexpr int shift = time_fraction_bits + 16 - Bits;
  const int32_t halves = shift > 1 ? sample >> (shift - 1) : saturate_bits<31>(sample);
  return saturate_bits<Bits>((halves + (sample >> 31 | 1)) >> 1);
}

}  // namespace vemo::aac
