/*
 * Runs the steps of the inverse filter bank on NEON vectors of four 32-bit values. Lines become
 * points in zaacd_pre_fft, pass through zaacd_rad4_bfly and then zaacd_pr_long or pr_short
 * according to the size, and are unfolded into time values by zaacd_post_fft; the window loops are
 * separate steps for such values. Nothing is kept between calls, as the tables are constant and
 * the arrays belong to the caller. Sums inside the passes wrap, so the shift given to
 * zaacd_pre_fft must leave headroom for their growth.
 */
#include <bit>

#include "aac/decoder/filter_bank_kernels.h"
#include "aac/neon_lanes.h"
#include "aac/windows.h"

namespace vemo::aac::neon {
namespace {

VEMO_INLINE Complex4 operator+(Complex4 a, Complex4 b) {
  return {vaddq_s32(a.re, b.re), vaddq_s32(a.im, b.im)};
}
VEMO_INLINE Complex4 operator-(Complex4 a, Complex4 b) {
  return {vsubq_s32(a.re, b.re), vsubq_s32(a.im, b.im)};
}

// z (cos - i sin) / 2, shifted by the signed count in `shift`.
VEMO_INLINE Complex4 rotate(Complex4 z, const int32_t* cosines, const int32_t* sines, int32x4_t shift) {
  const int32x4_t cos = vld1q_s32(cosines);
  const int32x4_t sin = vld1q_s32(sines);
  // vqdmulhq doubles the product before it takes the high word, so the accumulating shift by 1
  // returns it to half scale while adding it. With z.im and sin both 2^30, the doubled high word
  // is 2^29 and 2^28 is added.
  const int32x4_t re = vsraq_n_s32(mul_high(z.re, cos), vqdmulhq_s32(z.im, sin), 1);
  const int32x4_t im = vsubq_s32(mul_high(z.im, cos), mul_high(z.re, sin));
  // vshlq takes a signed count, so a negative one shifts right and rounds down.
  return {vshlq_s32(re, shift), vshlq_s32(im, shift)};
}

struct Results {
  Complex4 z0, z1, z2, z3;
};

// Four 4-point DFTs of points that lie `span` apart.
VEMO_INLINE Results dft4(const int32_t* at, int span, int points) {
  const Complex4 a = load_points(at, points);
  const Complex4 b = load_points(at + span, points);
  const Complex4 c = load_points(at + 2 * span, points);
  const Complex4 d = load_points(at + 3 * span, points);
  // This is -i (b - d), made by swapping the parts, so the DFT needs no multiplication.
  const Complex4 turned = {vsubq_s32(b.im, d.im), vsubq_s32(d.re, b.re)};
  return {a + c + (b + d), a - c + turned, a + c - (b + d), a - c - turned};
}

template <int Span>
VEMO_INLINE Results butterflies(const int32_t* block, int points, const PassTwiddles<Span>& twiddles, int i) {
  const int32x4_t twice = vdupq_n_s32(1);
  const Results z = dft4(block + i, Span, points);
  // Result 0 needs no twiddle. The other three leave the rotation at half scale, and the shift by
  // one bit brings them level with it.
  return {z.z0, rotate(z.z1, &twiddles.cos[0][i], &twiddles.sin[0][i], twice),
          rotate(z.z2, &twiddles.cos[1][i], &twiddles.sin[1][i], twice),
          rotate(z.z3, &twiddles.cos[2][i], &twiddles.sin[2][i], twice)};
}

VEMO_INLINE void store_results(int32_t* at, int span, int points, const Results& z) {
  store_points(at, points, z.z0);
  store_points(at + span, points, z.z1);
  store_points(at + 2 * span, points, z.z2);
  store_points(at + 3 * span, points, z.z3);
}

template <int Span>
void first_pass(const PassTwiddles<Span>& twiddles, const int32_t* points, int32_t* rows) {
  constexpr int count = 4 * Span;
  for (int i = 0; i < Span; i += 4) {
    const Results z = butterflies(points, count, twiddles, i);
    // vst4q interleaves its vectors, so result r of butterfly i goes to rows[4 * i + r]. Butterfly
    // 5 of the long transform fills rows[20] to rows[23], with the imaginary parts 512 further on.
    vst4q_s32(rows + 4 * i, int32x4x4_t{z.z0.re, z.z1.re, z.z2.re, z.z3.re});
    vst4q_s32(rows + count + 4 * i, int32x4x4_t{z.z0.im, z.z1.im, z.z2.im, z.z3.im});
  }
}

template <int Points, int Span>
void later_pass(const PassTwiddles<Span>& twiddles, int32_t* rows) {
  // Works in place, because a butterfly loads its four legs before any result is stored. The loop
  // ends on equality, so Points must be a multiple of 4 * Span: 512 points at a span of 32 make
  // four blocks of 128.
  for (int32_t* block = rows; block != rows + Points; block += 4 * Span) {
    for (int i = 0; i < Span; i += 4)
      store_results(block + i, Span, Points, butterflies(block, Points, twiddles, i));
  }
}

VEMO_INLINE void store_alternating(int32_t* at, int32x4_t even, int32x4_t odd) {
  vst2q_s32(at, int32x4x2_t{even, odd});
}

// Calls step(i) for every fourth index below `count`, sixteen values in each turn of the loop.
template <typename Step>
VEMO_INLINE void in_fours(int count, Step step) {
  for (int i = 0; i < count; i += 16) {
    step(i);
    step(i + 4);
    step(i + 8);
    step(i + 12);
  }
}

}  // namespace

int zaacd_max_norm(int n, const int32_t* lines) {
  int32x4_t magnitudes = vdupq_n_s32(0);
  // The OR of the magnitudes has the same top bit as the largest of them. For 5 and -12 it is 13,
  // with 28 leading zeros, so the result is 27, and 12 << 27 still fits. Silence gives 31, and
  // INT32_MIN, whose absolute value wraps to itself, gives -1.
  in_fours(n / 2, [&](int i) { magnitudes = vorrq_s32(magnitudes, vabsq_s32(vld1q_s32(lines + i))); });
  const int32x2_t two = vorr_s32(vget_low_s32(magnitudes), vget_high_s32(magnitudes));
  return std::countl_zero(static_cast<uint32_t>(vget_lane_s32(two, 0) | vget_lane_s32(two, 1))) - 1;
}

// The odd lines of one end go with the even lines of the other.
void zaacd_pre_fft(int n, int shift, const int32_t* lines, int32_t* points) {
  const int count = n / 4;
  const auto [cos, sin] = twiddles_for(n / 2);
  const int32x4_t shifts = vdupq_n_s32(shift);
  for (int k = 0, mirror = count - 4; k < mirror; k += 4, mirror -= 4) {
    const int32x4x2_t low = vld2q_s32(lines + 2 * k);
    const int32x4x2_t high = vld2q_s32(lines + 2 * mirror);
    store_points(points + k, count, rotate({low.val[0], reversed(high.val[1])}, cos + k, sin + k, shifts));
    store_points(points + mirror, count,
                 rotate({high.val[0], reversed(low.val[1])}, cos + mirror, sin + mirror, shifts));
  }
}

void zaacd_rad4_bfly(int n, const int32_t* points, int32_t* rows) {
  // 512 is 4 * 4 * 4 * 4 * 2 and 64 is 4 * 4 * 4; the last factor of each is left to zaacd_pr_long
  // or pr_short.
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
  // Each of the 64 offsets takes two rows, eight points, and their sums and differences land 256
  // apart. The scattered stores are why points cannot be the array of rows.
  for (const uint16_t offset : zaacd_tbl_bit_rev_l) {
    const Complex4 a = load_points(rows, long_points);
    const Complex4 b = load_points(rows + 4, long_points);
    store_points(points + offset, long_points, a + b);
    store_points(points + offset + long_points / 2, long_points, a - b);
    rows += 8;
  }
}

void pr_short(const int32_t* rows, int32_t* points) {
  for (const uint16_t offset : zaacd_tbl_bit_rev_s) {
    // The first offset fills points 0 to 3, 16 to 19, 32 to 35 and 48 to 51; the next one starts
    // at 4.
    store_results(points + offset, short_points / 4, short_points, dft4(rows, 4, short_points));
    rows += 16;
  }
}

void zaacd_post_fft(int n, int shift, const int32_t* points, int32_t* output) {
  const int count = n / 4;
  const auto [cos, sin] = twiddles_for(n / 2);
  // Here a positive shift means right, the opposite of vshlq, hence the negation.
  const int32x4_t shifts = vdupq_n_s32(-shift);
  for (int k = 0, mirror = count - 4; k < mirror; k += 4, mirror -= 4) {
    const Complex4 low = rotate(load_points(points + k, count), cos + k, sin + k, shifts);
    const Complex4 high = rotate(load_points(points + mirror, count), cos + mirror, sin + mirror, shifts);
    const int32x4_t low_re = wrap_neg(low.re);
    // The four stores cover the output from both ends of its halves. For n = 2,048, the real part
    // of point 0 is negated and lands at output[1536] here and at output[1535] in the next store.
    store_alternating(output + 3 * count + 2 * k, low_re, reversed(high.im));
    store_alternating(output + count + 2 * mirror, high.im, reversed(low_re));
    store_alternating(output + count + 2 * k, low.im, reversed(wrap_neg(high.re)));
    store_alternating(output + 2 * mirror - count, high.re, reversed(wrap_neg(low.im)));
  }
}

void zaacd_wola(int count, const int32_t* window, const int32_t* values, const int32_t* overlap,
                int32_t* output) {
  in_fours(count, [&](int i) {
    const int32x4_t windowed = mul_high(vld1q_s32(values + i), vld1q_s32(window + i));
    // The overlap is loaded before the same four places are written, which lets both be one array.
    // Saturation clips a loud sum instead of flipping its sign.
    vst1q_s32(output + i, vqaddq_s32(vld1q_s32(overlap + i), windowed));
  });
}

void zaacd_rev_wola(int count, const int32_t* window, const int32_t* values, const int32_t* overlap,
                    int32_t* output) {
  in_fours(count, [&](int i) {
    // Value j gets window[count - 1 - j], so one rising table also serves the falling half. The
    // block of four is taken from the far end and then turned round.
    const int32x4_t windowed = mul_high(vld1q_s32(values + i), reversed(vld1q_s32(window + count - 4 - i)));
    vst1q_s32(output + i, vqaddq_s32(vld1q_s32(overlap + i), windowed));
  });
}

void zaacd_rev_win(int count, const int32_t* window, const int32_t* values, int32_t* output) {
  in_fours(count, [&](int i) {
    vst1q_s32(output + i, mul_high(vld1q_s32(values + i), reversed(vld1q_s32(window + count - 4 - i))));
  });
}

}  // namespace vemo::aac::neon
