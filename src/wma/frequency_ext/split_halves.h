// In version 1 a spectrum can be extended as two of half the length: the sums and the differences of its
// pairs, which stand for the two halves of the subframe's time.
#pragma once

#include "wma/frequency_ext/band_fill.h"

namespace vemo::wma::frequency_ext {

enum class Shuffle : uint8_t { apart, together };

// Moves the even entries to the first half and the odd ones to the second, or back. Any power of two will do.
void zwmadp_freqex_deinterleave(std::span<int32_t> values, Shuffle direction);

void split_into_halves(Spectrum& spectrum);
void join_halves(Spectrum& spectrum);

}  // namespace vemo::wma::frequency_ext
