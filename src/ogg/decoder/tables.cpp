/*
 * Computes the window slopes, the sines and cosines and the floor gains at compile time, and looks
 * them up at run time. sin_cos folds its angle into the first octant, where in_first_octant takes
 * a point from the tables or interpolates between two. Nothing here changes after compilation, so
 * the functions can be called in any order.
 */
#include "ogg/decoder/tables.h"

#include "common/table_math.h"

namespace vemo::vorbis {
namespace {

using table_math::cos_pi;
using table_math::make_table;
using table_math::sin_pi;
using table_math::to_fixed;

// The rising half, sin(pi/2 * sin²(pi * (i + 0.5) / BlockSize)). For a block of 64, i runs from 0
// to 31. The squares of values i and 31 - i add up to 1.
template <int BlockSize>
constexpr auto make_window() {
  return make_table<BlockSize / 2>([](int i) {
    const double sine = sin_pi((i + 0.5) / BlockSize);
    return to_fixed(sin_pi(sine * sine / 2), 31);
  });
}

constexpr auto zvorbisd_tbl_vwin64 = make_window<64>();
constexpr auto zvorbisd_tbl_vwin128 = make_window<128>();
constexpr auto zvorbisd_tbl_vwin256 = make_window<256>();
constexpr auto zvorbisd_tbl_vwin512 = make_window<512>();
constexpr auto zvorbisd_tbl_vwin1024 = make_window<1024>();
constexpr auto zvorbisd_tbl_vwin2048 = make_window<2048>();
constexpr auto zvorbisd_tbl_vwin4096 = make_window<4096>();
constexpr auto zvorbisd_tbl_vwin8192 = make_window<8192>();
static_assert(zvorbisd_tbl_vwin64.back() == 2147482687 && zvorbisd_tbl_vwin512.back() == INT32_MAX);

constexpr SinCos exact_sin_cos(double step) {
  return {to_fixed(sin_pi(step / 2048), 31), to_fixed(cos_pi(step / 2048), 31)};
}

// The first octant in steps of pi / 2048, and the points halfway between.
constexpr auto zvorbisd_tbl_sincos = make_table<513>([](int k) { return exact_sin_cos(k); });
constexpr auto zvorbisd_tbl_sincos_1 = make_table<512>([](int k) { return exact_sin_cos(k + 0.5); });

// The index counts steps of pi / 4096. Even ones are in the first table, odd ones between its
// points: 5 is entry 2 of the second table, which stands for 2.5 steps of pi / 2048.
SinCos at_half_step(int index) {
  return index % 2 ? zvorbisd_tbl_sincos_1[index / 2] : zvorbisd_tbl_sincos[index / 2];
}

// Only blocks of 4096 and 8192 have angles between those of the tables.
SinCos in_first_octant(int angle) {
  constexpr int half_step = angle_of_pi / 4096;
  const SinCos below = at_half_step(angle / half_step);
  const int rest = angle % half_step;
  // Also needed at the upper end: angle 4096 is index 1024, the last point, and has no point above
  // it.
  if (rest == 0) return below;
  const SinCos above = at_half_step(angle / half_step + 1);
  // A half step is 4 units, so angle 6 lies halfway between points 1 and 2. Neighbouring points
  // differ by less than 1.7 million and `rest` is at most 3, so the product fits into 32 bits.
  return {below.sin + (above.sin - below.sin) * rest / half_step,
          below.cos + (above.cos - below.cos) * rest / half_step};
}

}  // namespace

// Entry 255 is a gain of 1, and each entry below it is 140/256 dB lower. The first factor, ln(10)
// / 20, turns decibels into a natural exponent.
constexpr std::array<int32_t, 256> zvorbisd_tbl_flr_fromdb =
    make_table<256>([](int i) { return to_fixed(table_math::exp(0.11512925 * 140 / 256 * (i - 255)), 31); });
static_assert(zvorbisd_tbl_flr_fromdb[0] == 229);

const int32_t* zvorbisd_window_for(int half_size) {
  switch (2 * half_size) {
    case 64: return zvorbisd_tbl_vwin64.data();
    case 128: return zvorbisd_tbl_vwin128.data();
    case 256: return zvorbisd_tbl_vwin256.data();
    case 512: return zvorbisd_tbl_vwin512.data();
    case 1024: return zvorbisd_tbl_vwin1024.data();
    case 2048: return zvorbisd_tbl_vwin2048.data();
    case 4096: return zvorbisd_tbl_vwin4096.data();
    case 8192: return zvorbisd_tbl_vwin8192.data();
    default: return nullptr;
  }
}

// Beyond a right angle the sine is mirrored and the cosine changes its sign; the mirrored angle is
// below a right angle, so the recursion goes one level deep. Between pi/4 and pi/2 sine and cosine
// swap: 6000 is looked up as 8192 - 6000 = 2192.
SinCos sin_cos(int angle) {
  if (angle > angle_of_pi / 2) {
    const SinCos mirrored = sin_cos(angle_of_pi - angle);
    return {mirrored.sin, -mirrored.cos};
  }
  if (angle <= angle_of_pi / 4) return in_first_octant(angle);
  const SinCos complement = in_first_octant(angle_of_pi / 2 - angle);
  return {complement.cos, complement.sin};
}

}  // namespace vemo::vorbis
