/*
 * Converts floats to and from pairs of mantissa and fraction bits, and divides, adds, takes roots
 * and raises 10 to sixteenths in that form. Powers and reciprocal roots come from tables built at
 * compile time. Most results pass through one of two normalisers, which are not interchangeable
 * because they can differ in the last shift; fflt_div leaves its quotient as it falls.
 */
#include "wma/fast_float.h"

#include <cfloat>
#include <cmath>

#include "common/table_math.h"

namespace vemo::wma {
namespace {

using table_math::make_table;
using table_math::to_fixed;

constexpr int deepest_mask = 71;
constexpr int highest_mask = 62;

// Four steps multiply by 10^(1/4) = 1.78, less than 2, so giving up one fraction bit for every
// four keeps each entry within 31 bits.
constexpr auto zwmad_tbl_rgi_mask_plus_power10 = make_table<highest_mask>(
    [](int i) { return to_fixed(table_math::pow(10, (i + 1) / 16.0), 28 - (i + 1) / 4); });

constexpr auto zwmad_tbl_rgi_mask_minus_power10 =
    make_table<deepest_mask + 1>([](int i) { return to_fixed(table_math::pow(10, -i / 16.0), 28 + i / 4); });

constexpr auto zwmadp_tbl_isqrt_recip = make_table<194>(
    [](int i) { return static_cast<uint16_t>(to_fixed(1 / table_math::sqrt(1 + i / 64.0), 14)); });

fast_float truncated(float x) {
  // Written as a negation so that NaN fails too, along with zero, negative and subnormal values.
  if (!(x >= FLT_MIN)) return {0, 0};
  x = std::min(x, FLT_MAX);
  // 1.0 keeps 24 fraction bits; 200 has an exponent of 7 and keeps 23, which puts its mantissa
  // just below 2^31.
  const int frac_bits = std::min(24, 30 - std::ilogb(x));
  return {frac_bits, static_cast<int32_t>(std::ldexp(x, frac_bits))};
}

fast_float with_headroom(fast_float a) {
  const bool is_full = a.mantissa > 0x3FFFFFFF || a.mantissa < -0x3FFFFFFF;
  return is_full ? fast_float{a.frac_bits - 1, a.mantissa >> 1} : a;
}

}  // namespace

fast_float zwmads_norm_ff_rev(fast_float a) {
  if (a.mantissa == 0) return {0, 0};
  auto magnitude = static_cast<uint32_t>(wrap_abs(a.mantissa));
  int shift = 0;
  // Moving two bits at a time, then perhaps one, lets 0x1FFFFFFF end at 0x3FFFFFFE, where
  // zwmadp_norm_ff_rev would shift once more.
  for (; magnitude <= 0x1FFFFFFE; magnitude <<= 2) shift += 2;
  if (magnitude <= 0x3FFFFFFE) ++shift;
  return {a.frac_bits + shift, a.mantissa << shift};
}

fast_float fast_float_from_float_std(float x) { return zwmads_norm_ff_rev(truncated(x)); }

fast_float fast_float_from_float_pro(float x) { return zwmadp_norm_ff_rev(truncated(x)); }

float float_from_fast_float_std(fast_float a) {
  return std::ldexp(static_cast<float>(a.mantissa), -a.frac_bits);
}

float float_from_fast_float_pro(fast_float a) {
  return a.frac_bits < -29 || a.frac_bits > 70 ? 0 : float_from_fast_float_std(a);
}

fast_float fflt_div(fast_float a, int32_t divisor, int shift) {
  if (a.mantissa == 0) return a;
  const int64_t dividend = int64_t{a.mantissa} << 32;
  // Dividing -2^63 by -1 overflows, so that divisor is handled by a wrapping negation.
  const int64_t quotient = divisor == -1 ? wrap_neg(dividend) : dividend / (divisor == 0 ? 1 : divisor);
  // The bits above 31 decide how much to drop, in steps of 8. For {30, 2^30} / 3 with shift 0, 32
  // bits go, leaving {30, 357913941}.
  uint64_t excess = static_cast<uint64_t>(wrap_abs(quotient)) >> 31;
  int dropped = 0;
  if (excess >= 0x10000) {
    dropped = 16;
    excess >>= 16;
  }
  if (excess > 0) dropped += excess >= 0x100 ? 16 : 8;
  return {a.frac_bits - dropped + 32 - shift, static_cast<int32_t>(quotient >> dropped)};
}

fast_float ffltDivide(fast_float a, fast_float b) {
  // The detour through fflt_div would cost precision: for {30, 2^30} as divisor and dividend it
  // returns a mantissa of 2^24.
  const bool is_one = b.frac_bits >= 0 && b.frac_bits < 31 && b.mantissa == 1 << b.frac_bits;
  return is_one ? a : fflt_div(a, b.mantissa, b.frac_bits);
}

fast_float fflt_add(fast_float a, fast_float b) {
  a = with_headroom(a);
  b = with_headroom(b);
  // The operand with fewer fraction bits sets the scale and the other is shifted down to it. A
  // zero must not lead, since its 0 fraction bits would shift the other value away.
  const bool a_leads = (b.frac_bits > a.frac_bits || b.mantissa == 0) && a.mantissa != 0;
  if (!a_leads) std::swap(a, b);
  const int32_t aligned = shift_right(b.mantissa, b.frac_bits - a.frac_bits);
  return zwmadp_norm_ff_rev({a.frac_bits, a.mantissa + aligned});
}

fast_float fflt_sqrt(fast_float a) {
  auto [frac_bits, mantissa] = a;
  if (mantissa < 0) return {0, 0};
  // Halving the exponent needs an even number of fraction bits.
  if (frac_bits & 1) {
    const int shift = mantissa <= 0x3FFFFFFF ? 1 : -1;
    mantissa = shift_signed(mantissa, shift);
    frac_bits += shift;
  }
  if (mantissa == 0) return {frac_bits, 0};
  // An even shift brings the top bit to 28 or 29, the range of isqrt. For 4 = {28, 2^30} the shift
  // is -2, the root 2^28 and the fraction bits 27, which is 2.
  const int shift = (29 - floor_log2(mantissa)) & ~1;
  const auto root = static_cast<int32_t>(isqrt(shift_signed(mantissa, shift)));
  return zwmadp_norm_ff_rev({(frac_bits + shift - 28) / 2 + 28, root});
}

// The tangent of the root at the centre of one of 193 segments.
uint32_t isqrt(uint32_t x) {
  if (x == 0) return 0;
  // The offset is half a segment below 2^28, so that each centre lies in the middle. For x = 2^28
  // the segment is 0 and the result (2^13 + 2^13) * 2^14 = 2^28.
  const uint32_t segment = (x - 0x0FE00000) >> 22;
  const uint32_t centre = 0x10000000 + (segment << 22);
  return ((x >> 15) + (centre >> 15)) * zwmadp_tbl_isqrt_recip[segment];
}

fast_float fflt_mask_power10(int steps) {
  steps = std::clamp(steps, -deepest_mask, highest_mask);
  if (steps > 0) return {28 - steps / 4, zwmad_tbl_rgi_mask_plus_power10[steps - 1]};
  return {28 + -steps / 4, zwmad_tbl_rgi_mask_minus_power10[-steps]};
}

fast_float zwmad_calc_wquant(fast_float step, int depth) {
  const fast_float weight = fflt_mask_power10(-depth);
  // mul_high drops 32 bits and the shift restores one, hence the 31.
  return zwmads_norm_ff_rev(
      {step.frac_bits + weight.frac_bits - 31, mul_high(step.mantissa, weight.mantissa) << 1});
}

}  // namespace vemo::wma
