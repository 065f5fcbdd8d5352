// Four neighbours of a Row in NEON registers, with the operators that Complex needs.
#pragma once

#include "aac/neon_lanes.h"
#include "aac/sbr/complex.h"

namespace vemo::aac::sbr {

// Gives a NEON register the operators of a plain number, so that Complex<Lanes> computes four
// complex samples at once. Addition, subtraction and negation go through the wrapping helpers.
struct Lanes {
  int32x4_t value;

  Lanes() = default;
  Lanes(int32x4_t initial) : value(initial) {}
  // Broadcasts one number to all lanes. Being implicit, it lets kernels start their sums with a
  // plain 0.
  Lanes(int32_t each) : value(vdupq_n_s32(each)) {}

  friend Lanes operator+(Lanes a, Lanes b) { return vemo::wrap_add(a.value, b.value); }
  friend Lanes operator-(Lanes a, Lanes b) { return vemo::wrap_sub(a.value, b.value); }
  friend Lanes high_product(Lanes a, Lanes b) { return aac::neon::mul_high(a.value, b.value); }
  Lanes operator-() const { return vemo::wrap_neg(value); }
  Lanes operator<<(int count) const { return value << count; }
  Lanes operator>>(int count) const { return value >> count; }
};

using Samples4 = Complex<Lanes>;

VEMO_INLINE Lanes load(const int32_t* at) { return vld1q_s32(at); }
VEMO_INLINE void store(int32_t* at, Lanes lanes) { vst1q_s32(at, lanes.value); }

template <int Count>
VEMO_INLINE Samples4 load(const Row<Count>& row, int first) {
  return {load(&row.re[first]), load(&row.im[first])};
}

template <int Count>
VEMO_INLINE void store(Row<Count>& row, int first, Samples4 samples) {
  store(&row.re[first], samples.re);
  store(&row.im[first], samples.im);
}

// Writes eight values, with those of `even` at offsets 0, 2, 4 and 6.
VEMO_INLINE void store_interleaved(int32_t* at, Lanes even, Lanes odd) {
  vst2q_s32(at, int32x4x2_t{{even.value, odd.value}});
}

VEMO_INLINE Lanes reversed(Lanes lanes) { return vemo::reversed(lanes.value); }
VEMO_INLINE Samples4 reversed(Samples4 samples) { return {reversed(samples.re), reversed(samples.im)}; }

// Result i holds lane i of a, b, c and d, in that order. Pairing a with c and b with d first makes
// the second zip yield a0, b0, c0, d0.
VEMO_INLINE std::array<Lanes, 4> transposed(Lanes a, Lanes b, Lanes c, Lanes d) {
  const int32x4x2_t even = vzipq_s32(a.value, c.value);
  const int32x4x2_t odd = vzipq_s32(b.value, d.value);
  const int32x4x2_t low = vzipq_s32(even.val[0], odd.val[0]);
  const int32x4x2_t high = vzipq_s32(even.val[1], odd.val[1]);
  return {low.val[0], low.val[1], high.val[0], high.val[1]};
}

}  // namespace vemo::aac::sbr
