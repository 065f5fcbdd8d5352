/*
 * Computes the MDCT stages four values at a time with NEON. Real and imaginary parts are loaded
 * from the two halves of an array, and sums and products stay in 64-bit lanes until one narrowing
 * at the end of a step. Values that run backwards are loaded from their lowest address and
 * reversed. Interleaving stores put the results of each butterfly side by side, as run_fft_stages
 * expects.
 */
#include "aac/mdct_kernels.h"
#include "aac/neon_lanes.h"
#include "aac/windows.h"

namespace vemo::aac::neon {
namespace {

VEMO_INLINE int32x4_t load_samples(const int16_t* at) { return vmovl_s16(vld1_s16(at)); }

// The sum of two 32-bit lanes can need 33 bits, so it is widened here and narrowed only after the
// final shift.
VEMO_INLINE Wide4 add_wide(int32x4_t a, int32x4_t b) {
  return {vaddl_s32(vget_low_s32(a), vget_low_s32(b)), vaddl_s32(vget_high_s32(a), vget_high_s32(b))};
}

VEMO_INLINE Wide4 sub_wide(int32x4_t a, int32x4_t b) {
  return {vsubl_s32(vget_low_s32(a), vget_low_s32(b)), vsubl_s32(vget_high_s32(a), vget_high_s32(b))};
}

// Shifting by 30 gives half the value in Q31, the same scale as a product with the half-scale
// twiddles, so the two can be added directly.
VEMO_INLINE Wide4 half_scale(int32x4_t values) {
  return {vshll_n_s32(vget_low_s32(values), 30), vshll_n_s32(vget_high_s32(values), 30)};
}

// Products before narrowing, so that each caller can apply its own shift to the full precision.
struct WideComplex4 {
  Wide4 re;
  Wide4 im;
};

// Multiplies by cos - i sin: the real part is re cos + im sin, the imaginary part im cos - re sin.
VEMO_INLINE WideComplex4 rotate_wide(Complex4 z, int32x4_t cos, int32x4_t sin) {
  return {mul_add(mul_wide(z.re, cos), z.im, sin), mul_sub(mul_wide(z.im, cos), z.re, sin)};
}

// One part (real or imaginary) of four radix-4 butterflies. `turned` is that part of -i (x1 - x3).
VEMO_INLINE int32x4x4_t radix4_part(int32x4_t x0, int32x4_t x1, int32x4_t x2, int32x4_t x3, Wide4 turned) {
  const Wide4 even = add_wide(x0, x2);
  const Wide4 odd = add_wide(x1, x3);
  const Wide4 difference = sub_wide(x0, x2);
  return {narrow<2>(even + odd), narrow<2>(even - odd), narrow<2>(difference + turned),
          narrow<2>(difference - turned)};
}

void radix4_stage(int count, const int32_t* in, int32_t* out) {
  const int quarter = count / 4;
  for (int i = 0; i < quarter; i += 4) {
    const Complex4 a = load_points(in + i, count);
    const Complex4 b = load_points(in + i + quarter, count);
    const Complex4 c = load_points(in + i + 2 * quarter, count);
    const Complex4 d = load_points(in + i + 3 * quarter, count);
    // For -i (b - d) the real part is b.im - d.im and the imaginary part d.re - b.re, hence the
    // swapped operands in the second store. Each store interleaves its vectors, so butterfly i
    // fills outputs 4i to 4i + 3.
    vst4q_s32(out + 4 * i, radix4_part(a.re, b.re, c.re, d.re, sub_wide(b.im, d.im)));
    vst4q_s32(out + count + 4 * i, radix4_part(a.im, b.im, c.im, d.im, sub_wide(d.re, b.re)));
  }
}

void radix2_stage(int count, int joined, const int32_t* in, int32_t* out) {
  const int half = count / 2;
  // The outer loop goes over the twiddles, so each vector of them is loaded once per stage. With
  // joined = 8 and first = 4, entries 12 to 15 serve butterflies 4 to 7, 12 to 15 and so on. A
  // vector needs at least four twiddles, which holds because the radix-4 stage comes first.
  for (int first = 0; first < joined; first += 4) {
    const int32x4_t cos = vshlq_n_s32(vld1q_s32(&zaac_tbl_fftcos[joined + first]), fft_twiddle_shift);
    const int32x4_t sin = vshlq_n_s32(vld1q_s32(&zaac_tbl_fftsin[joined + first]), fft_twiddle_shift);
    for (int i = first; i < half; i += joined) {
      const WideComplex4 b = rotate_wide(load_points(in + half + i, count), cos, sin);
      const Wide4 a_re = half_scale(vld1q_s32(in + i));
      vst2q_s32(out + 2 * i, int32x4x2_t{narrow<31>(a_re + b.re), narrow<31>(a_re - b.re)});
      const Wide4 a_im = half_scale(vld1q_s32(in + count + i));
      vst2q_s32(out + count + 2 * i, int32x4x2_t{narrow<31>(a_im + b.im), narrow<31>(a_im - b.im)});
    }
  }
}

}  // namespace

void zaac_tf_windowing(int lines, const int16_t* samples, const int32_t* first, const int32_t* second,
                       int32_t* points) {
  const int count = lines / 2;
  const int16_t* late = samples + lines;
  const auto lower = [&](int n) {
    // The mirrored operands of values n to n + 3 end at count - 1 - n, so their vector starts
    // three places lower.
    const int mirror = count - 4 - n;
    const Wide4 before = mul_wide(reversed(load_samples(late + mirror)), vld1q_s32(second + count + n));
    return narrow<16>(mul_add(before, load_samples(late + count + n), reversed(vld1q_s32(second + mirror))));
  };
  const auto upper = [&](int n) {
    const int mirror = lines - 4 - n;
    const Wide4 after =
        mul_wide(reversed(load_samples(samples + mirror)), reversed(vld1q_s32(first + mirror)));
    return narrow<16>(mul_sub(after, load_samples(samples + n), vld1q_s32(first + n)));
  };
  for (int k = 0; k < count / 2; k += 4) {
    // Separates even from odd folded values. The odd ones fill the array from its end downwards:
    // for k = 0 and 1,024 lines, values 1, 3, 5 and 7 go to points 1023, 1022, 1021 and 1020,
    // hence the reversal.
    const int32x4x2_t low = vuzpq_s32(lower(2 * k), lower(2 * k + 4));
    vst1q_s32(points + k, low.val[0]);
    vst1q_s32(points + lines - 4 - k, reversed(low.val[1]));
    const int32x4x2_t high = vuzpq_s32(upper(2 * k), upper(2 * k + 4));
    vst1q_s32(points + count / 2 + k, high.val[0]);
    vst1q_s32(points + count + count / 2 - 4 - k, reversed(high.val[1]));
  }
}

void zaac_tf_pre_fft(int lines, const int32_t* points, int32_t* rotated) {
  const int count = lines / 2;
  const auto [cos, sin] = twiddles_for(lines);
  for (int k = 0; k < count; k += 4) {
    const WideComplex4 z =
        rotate_wide(load_points(points + k, count), vld1q_s32(cos + k), vld1q_s32(sin + k));
    store_points(rotated + k, count, {narrow<31>(z.re), narrow<31>(z.im)});
  }
}

void zaac_tf_fft(int lines, int32_t* points, int32_t* scratch) {
  run_fft_stages(lines, points, scratch, radix4_stage, radix2_stage);
}

void zaac_tf_post_fft(int lines, const int32_t* points, int32_t* output) {
  const int count = lines / 2;
  // A negative count makes vshlq_s32 shift right. For 1,024 lines the count is 32 - 39 = -7, which
  // completes the shift after narrowing by 32.
  const int32x4_t shift = vdupq_n_s32(32 - post_fft_shift(lines));
  const Twiddles twiddles = twiddles_for(lines);
  const auto finish = [&](int k) -> Complex4 {
    const WideComplex4 z =
        rotate_wide(load_points(points + k, count), vld1q_s32(twiddles.cos + k), vld1q_s32(twiddles.sin + k));
    // The real part is negated before the shift, as in the portable kernel. Negating afterwards
    // would round the other way: -3 >> 1 is -2, but -(3 >> 1) is -1.
    return {vshlq_s32(narrow<32>(Wide4{} - z.re), shift), vshlq_s32(narrow<32>(z.im), shift)};
  };
  for (int k = 0; k < count / 2; k += 4) {
    const int mirror = count - 4 - k;
    const Complex4 low = finish(k);
    const Complex4 high = finish(mirror);
    vst2q_s32(output + 2 * k, int32x4x2_t{low.re, reversed(high.im)});
    vst2q_s32(output + 2 * mirror, int32x4x2_t{high.re, reversed(low.im)});
  }
}

}  // namespace vemo::aac::neon
