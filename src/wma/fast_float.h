// The number type of quantisation steps, weights and gains, and the decoder's other shared arithmetic.
#pragma once

#include <cstdint>

#include "common/fixed_point.h"

namespace vemo::wma {

// floor(log2(x)); 0 for 0.
constexpr int zwmad_log2(uint32_t x) { return floor_log2(x | 1); }

// The low word of (a * b) >> count, for a count of 0 to 63.
constexpr int32_t zwmad_mul_32_shift(int32_t a, int32_t b, int count) {
  return static_cast<int32_t>(shift_right(mul_wide(a, b), count));
}

// To the nearest integer, halves away from zero.
constexpr int32_t roundf_1(float x) { return truncate_to<int32_t>(x < 0 ? x - 0.5F : x + 0.5F); }

// To the nearest multiple of 2^bits, halves away from zero.
constexpr int32_t wmaiiround2ton(int32_t value, int bits) {
  const uint32_t half = shift_left(1U, bits) >> 1;
  return static_cast<int32_t>((static_cast<uint32_t>(value) - (value < 0) + half) & ~low_mask(bits));
}

// mantissa / 2^frac_bits. A normalised mantissa has a magnitude of 2^30 or more, or is 0 with 0 fraction
// bits.
struct fast_float {
  int32_t frac_bits;
  int32_t mantissa;

  friend constexpr bool operator==(fast_float, fast_float) = default;
};

inline constexpr fast_float fast_float_one = {30, 1 << 30};

// The normaliser of versions 1 and 2, which may stop just short of 2^30.
fast_float zwmads_norm_ff_rev(fast_float a);

// The normaliser of version 3.
constexpr fast_float zwmadp_norm_ff_rev(fast_float a) {
  if (a.mantissa == 0) return {0, 0};
  const int shift = std::max(30 - floor_log2(static_cast<uint32_t>(wrap_abs(a.mantissa))), 0);
  return {a.frac_bits + shift, a.mantissa << shift};
}

constexpr fast_float fast_float_from_int(int32_t n) { return zwmadp_norm_ff_rev({0, n}); }

// Seven bits before the point and 24 behind it, or the top 31 of a larger value. Negative values give 0.
fast_float fast_float_from_float_std(float x);
fast_float fast_float_from_float_pro(float x);

// For 0 to 50 fraction bits.
float float_from_fast_float_std(fast_float a);
// 0 outside -29 to 70 fraction bits.
float float_from_fast_float_pro(fast_float a);

// a * b / 2^shift, where the product so shifted fits 32 bits.
constexpr fast_float fflt_mpy(fast_float a, int32_t b, int shift) {
  return zwmadp_norm_ff_rev({a.frac_bits, zwmad_mul_32_shift(a.mantissa, b, shift)});
}

constexpr fast_float zwmadp_fflt_mpy(fast_float a, fast_float b) {
  return zwmadp_norm_ff_rev({a.frac_bits + b.frac_bits - 31, mul_high(a.mantissa, b.mantissa) << 1});
}

// a / (divisor / 2^shift), not normalised. A divisor of 0 counts as 1.
fast_float fflt_div(fast_float a, int32_t divisor, int shift);
fast_float ffltDivide(fast_float a, fast_float b);

fast_float fflt_add(fast_float a, fast_float b);

// A negative value gives 0.
fast_float fflt_sqrt(fast_float a);
// About 2^14 * sqrt(x) for x from 0x0FE00000 up to 2^30, and 0 for 0.
uint32_t isqrt(uint32_t x);

// 10^(steps / 16), with the steps limited to -71 and 62.
fast_float fflt_mask_power10(int steps);

// step * 10^(-depth / 16): the step of a band whose mask lies `depth` below the highest.
fast_float zwmad_calc_wquant(fast_float step, int depth);

}  // namespace vemo::wma
