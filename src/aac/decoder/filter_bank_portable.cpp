/*
 * Computes the steps of the inverse filter bank in code written once for a lane type L, which
 * with_lanes supplies to the lambdas. The FFT sizes are template parameters, and the entry points
 * choose between 512 and 64 points by comparing n / 4 with long_points, so any other n is treated
 * as short. Points go through pre_fft, first_pass, the later passes in place, a reordering last
 * pass and post_fft. The calls share only constant tables.
 */
#include <algorithm>
#include <bit>

#include "aac/decoder/filter_bank_kernels.h"
#include "aac/windows.h"
#include "common/fixed_point.h"
#include "common/lane_points.h"

namespace vemo::aac::portable {
namespace {

// z (cos - i sin) / 2.
template <Lanes L>
VEMO_INLINE Complex8<L> rotated(const Complex8<L>& z, const int32_t* cosines, const int32_t* sines) {
  const L cos = L::load(cosines);
  const L sin = L::load(sines);
  // Each product of a value and a Q31 factor keeps its high 32 bits, which halves it: 2^30 times
  // 2^30, a factor of 0.5, gives 2^28. The halving leaves room for the sum of two products.
  return {mul_high(z.re, cos) + mul_high(z.im, sin), mul_high(z.im, cos) - mul_high(z.re, sin)};
}

// z 2^exponent.
template <Lanes L>
VEMO_INLINE Complex8<L> shifted(const Complex8<L>& z, int exponent) {
  // The sign of the exponent chooses the direction, so the shift count itself is never negative:
  // -3 becomes a right shift by 3.
  if (exponent >= 0) return {z.re << exponent, z.im << exponent};
  return {z.re >> -exponent, z.im >> -exponent};
}

// After the first pass, four neighbours belong to four different transforms. The last pass has
// legs only one such row apart, so it must load and store four points at a time, whatever
// lane_count is.
constexpr int row_width = 4;

// The 4-point DFT of points that lie `span` apart.
template <Lanes L, int Points, int Width = lane_count>
VEMO_INLINE std::array<Complex8<L>, 4> dft4(const int32_t* at, int span) {
  const auto a = load_points<L, Width>(at, Points);
  const auto b = load_points<L, Width>(at + span, Points);
  const auto c = load_points<L, Width>(at + 2 * span, Points);
  const auto d = load_points<L, Width>(at + 3 * span, Points);
  // Multiplies b - d by -i: the parts change places and the new imaginary part changes sign.
  const Complex8<L> turned = {b.im - d.im, d.re - b.re};
  return {a + c + (b + d), a - c + turned, a + c - (b + d), a - c - turned};
}

// Butterflies `i` and up of the block at `block`.
template <Lanes L, int Points, int Span>
VEMO_INLINE std::array<Complex8<L>, 4> butterflies(const PassTwiddles<Span>& twiddles, const int32_t* block,
                                                   int i) {
  // z[0] is left as it is because its twiddle is one. The loop doubles the others after the
  // rotation, as that halves them, so the four results share one scale.
  std::array<Complex8<L>, 4> z = dft4<L, Points>(block + i, Span);
#pragma GCC unroll 3
  for (int k = 1; k < 4; ++k)
    z[k] = shifted(rotated(z[k], &twiddles.cos[k - 1][i], &twiddles.sin[k - 1][i]), 1);
  return z;
}

template <int Span>
void first_pass(const PassTwiddles<Span>& twiddles, const int32_t* points, int32_t* rows) {
  constexpr int count = 4 * Span;
  // `twiddles` is captured by reference because a plain `=` would copy the tables it refers to,
  // 3,072 bytes for a span of 128.
  with_lanes([=, &twiddles]<Lanes L>(L) {
    for (int i = 0; i < Span; i += lane_count) {
      // The four results of butterfly i start at rows[4 * i], so a step of lane_count butterflies
      // fills 4 * lane_count places in each half of the array.
      store_side_by_side(rows + row_width * i, count, butterflies<L, count>(twiddles, points, i).data());
    }
  });
}

template <int Points, int Span>
void later_pass(const PassTwiddles<Span>& twiddles, int32_t* rows) {
  with_lanes([=, &twiddles]<Lanes L>(L) {
    for (int32_t* block = rows; block != rows + Points; block += 4 * Span) {
      // Span must be a multiple of lane_count, or a load would run into the next leg. The smallest
      // span in use is 8, which therefore bounds lane_count.
      for (int i = 0; i < Span; i += lane_count) {
        const auto z = butterflies<L, Points>(twiddles, block, i);
#pragma GCC unroll 4
        // The block can be overwritten because z already holds what its four legs contained.
        for (int k = 0; k < 4; ++k) store_points(block + k * Span + i, Points, z[k]);
      }
    }
  });
}

template <int Points>
void pre_fft(int shift, const int32_t* lines, int32_t* points) {
  with_lanes([=]<Lanes L>(L) {
    const auto [cos, sin] = twiddles_for(2 * Points);
    // Each turn makes the points of one range only, so k runs over all of them, unlike in
    // post_fft, where a turn handles both ends.
    for (int k = 0; k < Points; k += lane_count) {
      const auto z = rotated(load_folded<L>(lines, Points, k), cos + k, sin + k);
      store_points(points + k, Points, shifted(z, shift));
    }
  });
}

// Value 2k of the DCT-IV is the real part of point k, and value 2k + 1 minus the imaginary part of the point
// that mirrors k. The output is its upper half, all of it backwards and negated, then its lower half negated.
template <int Points>
void post_fft(int shift, const int32_t* points, int32_t* output) {
  with_lanes([=]<Lanes L>(L) {
    const auto [cos, sin] = twiddles_for(2 * Points);
    // A turn uses the points at k and their mirror at m, so half the range is enough. Points / 2
    // must be a multiple of lane_count, or the two ends would overlap in the middle.
    for (int k = 0; k < Points / 2; k += lane_count) {
      const int m = Points - lane_count - k;
      const auto low = shifted(rotated(load_points<L>(points + k, Points), cos + k, sin + k), -shift);
      const auto high = shifted(rotated(load_points<L>(points + m, Points), cos + m, sin + m), -shift);
      // For 512 points, value 1,023 of the DCT-IV is minus the imaginary part of point 0. This
      // store puts it at output[511], and the next one puts its negation at output[512].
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
  // Value i needs window[count - 1 - i], so the load ends there and is then reversed. For i = 0 it
  // covers the last lane_count factors.
  return L::load(window + count - lane_count - i).reversed();
}

}  // namespace

VEMO_CLONED int zaacd_max_norm(int n, const int32_t* lines) {
  uint32_t magnitudes = 0;
  // ORing magnitudes is enough, since only the top set bit counts: 5 and -12 give 13, and the
  // result is 27. With no bit set the result is 31; INT32_MIN sets the top bit and gives -1.
  for (int i = 0; i < n / 2; ++i) magnitudes |= static_cast<uint32_t>(wrap_abs(lines[i]));
  return std::countl_zero(magnitudes) - 1;
}

void zaacd_pre_fft(int n, int shift, const int32_t* lines, int32_t* points) {
  (n / 4 == long_points ? pre_fft<long_points> : pre_fft<short_points>)(shift, lines, points);
}

void zaacd_rad4_bfly(int n, const int32_t* points, int32_t* rows) {
  if (n / 4 == long_points) {
    // The first pass moves the data from `points` to `rows`; the later ones stay in `rows`, with
    // spans falling from 128 through 32 to 8.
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
    // The captured `rows` is const inside the lambda, so the walk needs a pointer of its own.
    const int32_t* row = rows;
    for (const uint16_t offset : zaacd_tbl_bit_rev_l) {
      const auto a = load_points<L, row_width>(row, long_points);
      const auto b = load_points<L, row_width>(row + row_width, long_points);
      store_points<row_width>(points + offset, long_points, a + b);
      // The second result of a radix-2 butterfly lies half a transform, 256 points, after the
      // first.
      store_points<row_width>(points + offset + long_points / 2, long_points, a - b);
      row += 2 * row_width;
    }
  });
}

void pr_short(const int32_t* rows, int32_t* points) {
  with_lanes([=]<Lanes L>(L) {
    const int32_t* row = rows;
    for (const uint16_t offset : zaacd_tbl_bit_rev_s) {
      // Legs are one row apart, so the four rows of this turn are the whole input of four
      // butterflies, one per column.
      const auto z = dft4<L, short_points, row_width>(row, row_width);
      for (int k = 0; k < 4; ++k)
        store_points<row_width>(points + offset + k * short_points / 4, short_points, z[k]);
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
      // The overlap is read before the store to the same index, so output and overlap may be one
      // array. The sum clips at the 32-bit limits.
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
    // There is no overlap to add here, so the product is stored as it is, at half scale.
    for (int i = 0; i < count; i += lane_count)
      mul_high(L::load(values + i), falling<L>(window, count, i)).store(output + i);
  });
}

}  // namespace vemo::aac::portable
