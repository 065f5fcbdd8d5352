// Neighbours of a Row in the lanes of the portable kernels, with the products of Complex.
#pragma once

#include "aac/sbr/complex.h"
#include "common/lane_points.h"

namespace vemo::aac::sbr {

// Calls step<Width>(i) for the values from `first` to `end`, both multiples of four: eight at a time, then
// four.
template <typename Step>
VEMO_INLINE void in_blocks(int first, int end, const Step& step) {
  static_assert(lane_count == 8);
  int i = first;
  for (; i + lane_count <= end; i += lane_count) step.template operator()<lane_count>(i);
  if (i < end) step.template operator()<lane_count / 2>(i);
}

template <Lanes L, int Width = lane_count, int Count>
VEMO_INLINE Complex8<L> load(const Row<Count>& row, int i) {
  return {L::template load<Width>(&row.re[i]), L::template load<Width>(&row.im[i])};
}

template <int Width = lane_count, Lanes L, int Count>
VEMO_INLINE void store(const Complex8<L>& z, Row<Count>& row, int i) {
  z.re.template store<Width>(&row.re[i]);
  z.im.template store<Width>(&row.im[i]);
}

// Each real product is truncated to its high word, as in Complex.
template <Lanes L>
VEMO_INLINE Complex8<L> times(const Complex8<L>& a, const Complex8<L>& b) {
  return {mul_high(a.re, b.re) - mul_high(a.im, b.im), mul_high(a.re, b.im) + mul_high(a.im, b.re)};
}
template <Lanes L>
VEMO_INLINE Complex8<L> times(const Complex8<L>& a, const L& b) {
  return {mul_high(a.re, b), mul_high(a.im, b)};
}
template <Lanes L>
VEMO_INLINE Complex8<L> times_conjugate(const Complex8<L>& a, const Complex8<L>& b) {
  return {mul_high(a.re, b.re) + mul_high(a.im, b.im), mul_high(a.im, b.re) - mul_high(a.re, b.im)};
}
template <Lanes L>
VEMO_INLINE L energy(const Complex8<L>& z) {
  return mul_high(z.re, z.re) + mul_high(z.im, z.im);
}

template <Lanes L>
VEMO_INLINE Complex8<L> operator<<(const Complex8<L>& z, int count) {
  return {z.re << count, z.im << count};
}
template <Lanes L>
VEMO_INLINE Complex8<L> operator>>(const Complex8<L>& z, int count) {
  return {z.re >> count, z.im >> count};
}

}  // namespace vemo::aac::sbr
