/*
 * Builds the transform's window slopes and twiddles as constant expressions, so nothing has to be
 * initialised at run time. The sine and Kaiser-Bessel slopes are computed in double precision and
 * rounded to Q31, and the stop windows are then assembled from the finished short slopes, which
 * must therefore be defined first.
 */
#include "aac/windows.h"

#include "common/table_math.h"

namespace vemo::aac {
namespace {

namespace math = table_math;

// The half-step offset makes the angles of n and Half - 1 - n add up to a right angle, so the
// squares of those two values sum to 1.
template <int Half>
constexpr auto sine_half() {
  return math::make_table<Half>(
      [](int n) { return math::to_fixed(math::sin_pi((n + 0.5) / (2 * Half)), 31); });
}

// The modified Bessel function I0(x), from x squared.
constexpr double bessel_i0(double x_squared) {
  // Evaluates the power series from its innermost term outwards. For alpha 6, x squared is at most
  // about 355, so the factor at k = 40 is only about 0.06 and later terms are negligible.
  double series = 1;
  for (int k = 40; k > 0; --k) series = 1 + series * x_squared / (4 * k * k);
  return series;
}

// ISO/IEC 14496-3, 4.6.11.3.2.
template <int Half>
constexpr auto kaiser_bessel_half(double alpha) {
  double sum = 0;
  // Each entry is a running total, so p must rise from 0, and `sum` is the full total only once
  // this table is complete.
  const auto sums = math::make_table<Half + 1>([&](int p) {
    const double distance = 2.0 * p / Half - 1;
    return sum += bessel_i0(math::pi * alpha * math::pi * alpha * (1 - distance * distance));
  });
  return math::make_table<Half>([&](int n) { return math::to_fixed(math::sqrt(sums[n] / sum), 31); });
}

constexpr auto stop_half(const std::array<int32_t, short_length>& slope, int32_t one) {
  // Entries 0-447 are zero, 448-575 hold the slope and 576-1023 are flat.
  return math::make_table<frame_length>([&](int n) {
    if (n < flat_length) return 0;
    return n < flat_length + short_length ? slope[n - flat_length] : one;
  });
}

template <int Lines>
constexpr auto twiddles(double (*function)(double)) {
  // The angle stays below a quarter turn, so both functions give positive values.
  return math::make_table<Lines / 2>(
      [&](int k) { return math::to_fixed(function((k + 0.125) / Lines), 31); });
}

}  // namespace

alignas(32) constexpr std::array<int32_t, frame_length> zaac_tbl_sin_lw = sine_half<frame_length>();
alignas(32) constexpr std::array<int32_t, short_length> zaac_tbl_sin_sw = sine_half<short_length>();
alignas(32) constexpr std::array<int32_t, frame_length> zaac_tbl_kbd_lw = kaiser_bessel_half<frame_length>(4);
alignas(32) constexpr std::array<int32_t, short_length> zaac_tbl_kbd_sw = kaiser_bessel_half<short_length>(6);

// The flat part has the value at which the long window of that shape peaks.
constexpr std::array<int32_t, frame_length> zaac_tbl_stop_sin_win =
    stop_half(zaac_tbl_sin_sw, zaac_tbl_sin_lw.back());
constexpr std::array<int32_t, frame_length> zaac_tbl_stop_kbd_win = stop_half(zaac_tbl_kbd_sw, INT32_MAX);

alignas(32) constexpr std::array<int32_t, frame_length / 2> zaac_tbl_tw_cos_l =
    twiddles<frame_length>(math::cos_pi);
alignas(32) constexpr std::array<int32_t, frame_length / 2> zaac_tbl_tw_sin_l =
    twiddles<frame_length>(math::sin_pi);
alignas(32) constexpr std::array<int32_t, short_length / 2> zaac_tbl_tw_cos_s =
    twiddles<short_length>(math::cos_pi);
alignas(32) constexpr std::array<int32_t, short_length / 2> zaac_tbl_tw_sin_s =
    twiddles<short_length>(math::sin_pi);

}  // namespace vemo::aac
