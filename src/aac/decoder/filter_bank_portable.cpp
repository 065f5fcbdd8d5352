#include <algorithm>
#include <bit>

#include "aac/decoder/filter_bank_kernels.h"
#include "aac/windows.h"
#include "common/fixed_point.h"
#include "common/lanes.h"

namespace vemo::aac::portable {
namespace {

// Neighbouring points, one in each lane.
template <Lanes L>
struct Complex {
  L re;
  L im;

  // Of an array of `Points`.
  template <int Points, int Count = lane_count>
  VEMO_INLINE static Complex load(const int32_t* at) {
    return {L::template load<Count>(at), L::template load<Count>(at + Points)};
  }

  template <int Points, int Count = lane_count>
  VEMO_INLINE void store(int32_t* at) const {
    re.template store<Count>(at);
    im.template store<Count>(at + Points);
  }

  VEMO_INLINE Complex operator+(const Complex& z) const { return {re + z.re, im + z.im}; }
  VEMO_INLINE Complex operator-(const Complex& z) const { return {re - z.re, im - z.im}; }

  // Times (cos - i sin) / 2.
  VEMO_INLINE Complex rotated(const int32_t* cosines, const int32_t* sines) const {
    const L cos = L::load(cosines);
    const L sin = L::load(sines);
    return {mul_high(re, cos) + mul_high(im, sin), mul_high(im, cos) - mul_high(re, sin)};
  }

  // Times 2^exponent.
  VEMO_INLINE Complex shifted(int exponent) const {
    if (exponent >= 0) return {re << exponent, im << exponent};
    return {re >> -exponent, im >> -exponent};
  }
};

constexpr int row_width = 4;

// The 4-point DFT of points that lie `span` apart.
template <Lanes L, int Points, int Count = lane_count>
VEMO_INLINE std::array<Complex<L>, 4> dft4(const int32_t* at, int span) {
  const auto a = Complex<L>::template load<Points, Count>(at);
  const auto b = Complex<L>::template load<Points, Count>(at + span);
  const auto c = Complex<L>::template load<Points, Count>(at + 2 * span);
  const auto d = Complex<L>::template load<Points, Count>(at + 3 * span);
  const Complex<L> turned = {b.im - d.im, d.re - b.re};
  return {a + c + (b + d), a - c + turned, a + c - (b + d), a - c - turned};
}

// Butterflies `i` and up of the block at `block`.
template <Lanes L, int Points, int Span>
VEMO_INLINE std::array<Complex<L>, 4> butterflies(const PassTwiddles<Span>& twiddles, const int32_t* block,
                                                  int i) {
  std::array<Complex<L>, 4> z = dft4<L, Points>(block + i, Span);
#pragma GCC unroll 3
  for (int k = 1; k < 4; ++k)
    z[k] = z[k].rotated(&twiddles.cos[k - 1][i], &twiddles.sin[k - 1][i]).shifted(1);
  return z;
}

template <int Span>
void first_pass(const PassTwiddles<Span>& twiddles, const int32_t* points, int32_t* rows) {
  constexpr int count = 4 * Span;
  with_lanes([=, &twiddles]<Lanes L>(L) {
    for (int i = 0; i < Span; i += lane_count) {
      const auto z = butterflies<L, count>(twiddles, points, i);
      L::store_columns({z[0].re, z[1].re, z[2].re, z[3].re}, rows + row_width * i, row_width);
      L::store_columns({z[0].im, z[1].im, z[2].im, z[3].im}, rows + row_width * i + count, row_width);
    }
  });
}

template <int Points, int Span>
void later_pass(const PassTwiddles<Span>& twiddles, int32_t* rows) {
  with_lanes([=, &twiddles]<Lanes L>(L) {
    for (int32_t* block = rows; block != rows + Points; block += 4 * Span) {
      for (int i = 0; i < Span; i += lane_count) {
        const auto z = butterflies<L, Points>(twiddles, block, i);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) z[k].template store<Points>(block + k * Span + i);
      }
    }
  });
}

// Point k is made of line 2k and of the odd line that mirrors it.
template <int Points>
void pre_fft(int shift, const int32_t* lines, int32_t* points) {
  with_lanes([=]<Lanes L>(L) {
    const auto [cos, sin] = twiddles_for(2 * Points);
    for (int k = 0; k < Points; k += lane_count) {
      const int32_t* even = lines + 2 * k;
      const int32_t* odd = lines + 2 * (Points - lane_count - k);
      const Complex<L> z = {
          L::load(even).template pick<0, 2, 4, 6, 8, 10, 12, 14>(L::load(even + lane_count)),
          L::load(odd).template pick<15, 13, 11, 9, 7, 5, 3, 1>(L::load(odd + lane_count))};
      z.rotated(cos + k, sin + k).shifted(shift).template store<Points>(points + k);
    }
  });
}

// Value 2k of the DCT-IV is the real part of point k, and value 2k + 1 minus the imaginary part of the point
// that mirrors k. The output is its upper half, all of it backwards and negated, then its lower half negated.
template <int Points>
void post_fft(int shift, const int32_t* points, int32_t* output) {
  with_lanes([=]<Lanes L>(L) {
    const auto [cos, sin] = twiddles_for(2 * Points);
    for (int k = 0; k < Points / 2; k += lane_count) {
      const int m = Points - lane_count - k;
      const auto low =
          Complex<L>::template load<Points>(points + k).rotated(cos + k, sin + k).shifted(-shift);
      const auto high =
          Complex<L>::template load<Points>(points + m).rotated(cos + m, sin + m).shifted(-shift);
      store_zipped(high.re, -low.im.reversed(), output + 2 * m - Points);
      store_zipped(low.im, -high.re.reversed(), output + Points + 2 * k);
      store_zipped(high.im, -low.re.reversed(), output + Points + 2 * m);
      store_zipped(-low.re, high.im.reversed(), output + 3 * Points + 2 * k);
    }
  });
}

// The factors of values `i` and up, when a rising window half of `count` is read backwards.
template <Lanes L>
VEMO_INLINE L falling(const int32_t* window, int count, int i) {
  return L::load(window + count - lane_count - i).reversed();
}

}  // namespace

VEMO_CLONED int zaacd_max_norm(int n, const int32_t* lines) {
  uint32_t magnitudes = 0;
  for (int i = 0; i < n / 2; ++i) magnitudes |= static_cast<uint32_t>(wrap_abs(lines[i]));
  return std::countl_zero(magnitudes) - 1;
}

void zaacd_pre_fft(int n, int shift, const int32_t* lines, int32_t* points) {
  (n / 4 == long_points ? pre_fft<long_points> : pre_fft<short_points>)(shift, lines, points);
}

void zaacd_rad4_bfly(int n, const int32_t* points, int32_t* rows) {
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

void zaacd_pr_long(const int32_t* rows, int32_t* points) {
  with_lanes([=]<Lanes L>(L) {
    const int32_t* row = rows;
    for (const uint16_t offset : zaacd_tbl_bit_rev_l) {
      const auto a = Complex<L>::template load<long_points, row_width>(row);
      const auto b = Complex<L>::template load<long_points, row_width>(row + row_width);
      (a + b).template store<long_points, row_width>(points + offset);
      (a - b).template store<long_points, row_width>(points + offset + long_points / 2);
      row += 2 * row_width;
    }
  });
}

void pr_short(const int32_t* rows, int32_t* points) {
  with_lanes([=]<Lanes L>(L) {
    const int32_t* row = rows;
    for (const uint16_t offset : zaacd_tbl_bit_rev_s) {
      const auto z = dft4<L, short_points, row_width>(row, row_width);
      for (int k = 0; k < 4; ++k)
        z[k].template store<short_points, row_width>(points + offset + k * short_points / 4);
      row += 4 * row_width;
    }
  });
}

void zaacd_post_fft(int n, int shift, const int32_t* points, int32_t* output) {
  (n / 4 == long_points ? post_fft<long_points> : post_fft<short_points>)(shift, points, output);
}

void zaacd_wola(int count, const int32_t* window, const int32_t* values, const int32_t* overlap,
                int32_t* output) {
  with_lanes([=]<Lanes L>(L) {
    for (int i = 0; i < count; i += lane_count) {
      const L windowed = mul_high(L::load(values + i), L::load(window + i));
      saturating_add(windowed, L::load(overlap + i)).store(output + i);
    }
  });
}

void zaacd_rev_wola(int count, const int32_t* window, const int32_t* values, const int32_t* overlap,
                    int32_t* output) {
  with_lanes([=]<Lanes L>(L) {
    for (int i = 0; i < count; i += lane_count) {
      const L windowed = mul_high(L::load(values + i), falling<L>(window, count, i));
      saturating_add(windowed, L::load(overlap + i)).store(output + i);
    }
  });
}

void zaacd_rev_win(int count, const int32_t* window, const int32_t* values, int32_t* output) {
  with_lanes([=]<Lanes L>(L) {
    for (int i = 0; i < count; i += lane_count)
      mul_high(L::load(values + i), falling<L>(window, count, i)).store(output + i);
  });
}

}  // namespace vemo::aac::portable
