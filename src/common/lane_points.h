// Complex values, eight at a time, for the portable kernels of the transforms.
#pragma once

#include "common/lanes.h"

namespace vemo {

template <Lanes L>
struct Complex8 {
  L re;
  L im;

  VEMO_INLINE Complex8 operator+(const Complex8& z) const { return {re + z.re, im + z.im}; }
  VEMO_INLINE Complex8 operator-(const Complex8& z) const { return {re - z.re, im - z.im}; }
};

// Of an array of points whose imaginary parts lie `count` values after the real ones.
template <Lanes L, int Width = lane_count>
VEMO_INLINE Complex8<L> load_points(const int32_t* at, int count) {
  return {L::template load<Width>(at), L::template load<Width>(at + count)};
}

template <int Width = lane_count, Lanes L>
VEMO_INLINE void store_points(int32_t* at, int count, const Complex8<L>& points) {
  points.re.template store<Width>(at);
  points.im.template store<Width>(at + count);
}

// Points `k` and up of the `count` with which a DCT-IV starts: x[2k] + i x[2 count - 1 - 2k].
template <Lanes L>
VEMO_INLINE Complex8<L> load_folded(const int32_t* x, int count, int k) {
  const int32_t* even = x + 2 * k;
  const int32_t* odd = x + 2 * (count - lane_count - k);
  return {L::load(even).template pick<0, 2, 4, 6, 8, 10, 12, 14>(L::load(even + lane_count)),
          L::load(odd).template pick<15, 13, 11, 9, 7, 5, 3, 1>(L::load(odd + lane_count))};
}

// The results of eight radix-4 butterflies, each one's side by side.
template <Lanes L>
VEMO_INLINE void store_side_by_side(int32_t* at, int count, const Complex8<L>* z) {
  L::store_columns({z[0].re, z[1].re, z[2].re, z[3].re}, at, 4);
  L::store_columns({z[0].im, z[1].im, z[2].im, z[3].im}, at + count, 4);
}

}  // namespace vemo
