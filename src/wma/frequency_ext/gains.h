// From scales to gains, and from coefficients to levels. A gain is the RMS that a band is to have.
#pragma once

#include <span>

#include "wma/frequency_ext/bands.h"
#include "wma/stream_params.h"

namespace vemo::wma::frequency_ext {

// value * step dB above the unit of a 16-bit stream. Between whole dB it is linear, in sixteenths.
fast_float zwmadp_freqex_scale_to_gain(const StreamParams& stream, int step, fast_float value);
inline fast_float zwmadp_freqex_scale_to_gain(const StreamParams& stream, int step, int value) {
  return zwmadp_freqex_scale_to_gain(stream, step, fast_float{0, value});
}

// 10^x, for x in Q27.
fast_float zwmadp_freqex_db_to_gain(int32_t x);

// A gain that is given for 16 bits, at the stream's depth.
inline fast_float at_depth(const StreamParams& stream, fast_float gain) {
  return {gain.frac_bits - (stream.bits_per_sample - 16), gain.mantissa};
}

// Normalised. A divisor of 0 counts as 1.
inline fast_float divided(fast_float a, fast_float b) {
  return b.mantissa == 0 ? a : zwmadp_norm_ff_rev(ffltDivide(a, b));
}

// Of the values whose byte in `selected` is not 0; of all if that is empty.
fast_float zwmadp_freqex_rms(std::span<const int32_t> values, int frac_bits,
                             std::span<const uint8_t> selected = {});

// The level at the end of `below`, over whole bands of `width`, as a scale in steps of `step` dB.
int zwmadp_freqex_base_level(const StreamParams& stream, std::span<const int32_t> below, int frac_bits,
                             int width, int step);

}  // namespace vemo::wma::frequency_ext
