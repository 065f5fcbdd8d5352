#include <algorithm>
#include <bit>

#include "aac/decoder/filter_bank_kernels.h"
#include "aac/windows.h"
#include "common/fixed_point.h"

namespace vemo::aac::portable {
namespace {

struct Complex {
  Wrapping re;
  Wrapping im;

  friend Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
  friend Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
};

template <int Points>
VEMO_INLINE Complex load(const int32_t* at) {
  return {at[0], at[Points]};
}

template <int Points>
VEMO_INLINE void store(int32_t* at, Complex z) {
  at[0] = z.re.value;
  at[Points] = z.im.value;
}

// z (cos - i sin) / 2, each part being the sum of two mul_high. With the low word of one product cleared, or
// set, nothing carries out of the other's, so one narrowing serves both.
VEMO_INLINE Complex rotate(Complex z, int32_t cos, int32_t sin) {
  constexpr int64_t low_word = UINT32_MAX;
  return {shift_narrow<32>((mul_wide(z.re.value, cos) & ~low_word) + mul_wide(z.im.value, sin)),
          shift_narrow<32>((mul_wide(z.im.value, cos) | low_word) - mul_wide(z.re.value, sin))};
}

// A shift either way, without a branch in the loop that uses it.
struct Shift {
  explicit Shift(int exponent) : left(std::max(exponent, 0)), right(std::max(-exponent, 0)) {}
  Complex operator()(Complex z) const { return {z.re << left >> right, z.im << left >> right}; }

  int left;
  int right;
};

// The 4-point DFT of points that lie `span` apart. Calls put(k, result k).
template <int Points, typename Put>
VEMO_INLINE void dft4(const int32_t* at, int span, Put put) {
  const Complex a = load<Points>(at);
  const Complex b = load<Points>(at + span);
  const Complex c = load<Points>(at + 2 * span);
  const Complex d = load<Points>(at + 3 * span);
  const Complex turned = {b.im - d.im, d.re - b.re};
  put(0, a + c + (b + d));
  put(1, a - c + turned);
  put(2, a + c - (b + d));
  put(3, a - c - turned);
}

template <int Span>
VEMO_INLINE Complex twiddled(Complex z, const PassTwiddles<Span>& twiddles, int result, int index) {
  if (result == 0) return z;
  const Complex half = rotate(z, twiddles.cos[result - 1][index], twiddles.sin[result - 1][index]);
  return {half.re << 1, half.im << 1};
}

template <int Span>
VEMO_INLINE void first_pass(const PassTwiddles<Span>& twiddles, const int32_t* __restrict points,
                            int32_t* __restrict rows) {
  constexpr int count = 4 * Span;
  for (int i = 0; i < Span; ++i) {
    dft4<count>(points + i, Span,
                [&](int k, Complex z) { store<count>(rows + 4 * i + k, twiddled(z, twiddles, k, i)); });
  }
}

template <int Points, int Span>
VEMO_INLINE void later_pass(const PassTwiddles<Span>& twiddles, int32_t* __restrict rows) {
  for (int32_t* block = rows; block != rows + Points; block += 4 * Span) {
    for (int i = 0; i < Span; ++i) {
      dft4<Points>(block + i, Span, [&](int k, Complex z) {
        store<Points>(block + k * Span + i, twiddled(z, twiddles, k, i));
      });
    }
  }
}

template <int Points>
VEMO_INLINE void pre_fft(Shift shift, const int32_t* __restrict lines, int32_t* __restrict points) {
  const auto [cos, sin] = twiddles_for(2 * Points);
  std::array<int32_t, Points> odd;
  for (int k = 0; k < Points; ++k) {
    points[k] = lines[2 * k];
    odd[k] = lines[2 * k + 1];
  }
  for (int k = 0; k < Points; ++k) {
    store<Points>(points + k, shift(rotate({points[k], odd[Points - 1 - k]}, cos[k], sin[k])));
  }
}

// Value 2k of the DCT-IV is the real part of point k, and value 2k + 1 minus the imaginary part of the point
// that mirrors k. The output is its upper half, all of it backwards and negated, then its lower half negated.
template <int Points>
VEMO_INLINE void post_fft(Shift shift, const int32_t* __restrict points, int32_t* __restrict output) {
  constexpr int half = Points / 2;
  const auto [cos, sin] = twiddles_for(2 * Points);
  std::array<int32_t, 2 * Points> rotated;
  for (int k = 0; k < Points; ++k)
    store<Points>(&rotated[k], shift(rotate(load<Points>(points + k), cos[k], sin[k])));
  const int32_t* re = rotated.data();
  const int32_t* im = re + Points;
  for (int k = 0; k < half; ++k) {
    output[2 * k] = re[half + k];
    output[2 * k + 1] = wrap_neg(im[half - 1 - k]);
    output[3 * Points + 2 * k] = wrap_neg(re[k]);
    output[3 * Points + 2 * k + 1] = im[Points - 1 - k];
  }
  for (int k = 0; k < Points; ++k) {
    output[Points + 2 * k] = im[k];
    output[Points + 2 * k + 1] = wrap_neg(re[Points - 1 - k]);
  }
}

}  // namespace

VEMO_CLONED int zaacd_max_norm(int n, const int32_t* lines) {
  uint32_t magnitudes = 0;
  for (int i = 0; i < n / 2; ++i) magnitudes |= static_cast<uint32_t>(wrap_abs(lines[i]));
  return std::countl_zero(magnitudes) - 1;
}

VEMO_CLONED void zaacd_pre_fft(int n, int shift, const int32_t* lines, int32_t* points) {
  if (n / 4 == long_points) return pre_fft<long_points>(Shift(shift), lines, points);
  pre_fft<short_points>(Shift(shift), lines, points);
}

VEMO_CLONED void zaacd_rad4_bfly(int n, const int32_t* __restrict points, int32_t* __restrict rows) {
  if (n / 4 == long_points) {
    first_pass(zaacd_tbl_fft_tw_l.first, points, rows);
    later_pass<long_points>(zaacd_tbl_fft_tw_l.second, rows);
    later_pass<long_points>(zaacd_tbl_fft_tw_l.third, rows);
    later_pass<long_points>(zaacd_tbl_fft_tw_l.fourth, rows);
  } else {
    first_pass(zaacd_tbl_fft_tw_s.first, points, rows);
    later_pass<short_points>(zaacd_tbl_fft_tw_s.second, rows);
  }
}

VEMO_CLONED void zaacd_pr_long(const int32_t* __restrict rows, int32_t* __restrict points) {
  for (const uint16_t offset : zaacd_tbl_bit_rev_l) {
#pragma GCC unroll 1  // a row stays a loop, which becomes one vector step
    for (int i = 0; i < 4; ++i) {
      const Complex a = load<long_points>(rows + i);
      const Complex b = load<long_points>(rows + 4 + i);
      store<long_points>(points + offset + i, a + b);
      store<long_points>(points + offset + long_points / 2 + i, a - b);
    }
    rows += 8;
  }
}

VEMO_CLONED void pr_short(const int32_t* __restrict rows, int32_t* __restrict points) {
  for (const uint16_t offset : zaacd_tbl_bit_rev_s) {
#pragma GCC unroll 1  // a row stays a loop, which becomes one vector step
    for (int i = 0; i < 4; ++i) {
      dft4<short_points>(rows + i, 4, [&](int k, Complex z) {
        store<short_points>(points + offset + k * short_points / 4 + i, z);
      });
    }
    rows += 16;
  }
}

VEMO_CLONED void zaacd_post_fft(int n, int shift, const int32_t* points, int32_t* output) {
  if (n / 4 == long_points) return post_fft<long_points>(Shift(-shift), points, output);
  post_fft<short_points>(Shift(-shift), points, output);
}

VEMO_CLONED void zaacd_wola(int count, const int32_t* window, const int32_t* values, const int32_t* overlap,
                            int32_t* output) {
  for (int i = 0; i < count; ++i) output[i] = saturating_add(overlap[i], mul_high(values[i], window[i]));
}

VEMO_CLONED void zaacd_rev_wola(int count, const int32_t* window, const int32_t* values,
                                const int32_t* overlap, int32_t* output) {
  for (int i = 0; i < count; ++i)
    output[i] = saturating_add(overlap[i], mul_high(values[i], window[count - 1 - i]));
}

VEMO_CLONED void zaacd_rev_win(int count, const int32_t* window, const int32_t* values, int32_t* output) {
  for (int i = 0; i < count; ++i) output[i] = mul_high(values[i], window[count - 1 - i]);
}

}  // namespace vemo::aac::portable
