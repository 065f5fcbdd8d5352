/*
 * Runs the stages of the inverse transform, the overlap of blocks, the rounding to 16 bits and the
 * floor gains with NEON vectors. The radix-2 stages share one butterfly: the sum stays in the
 * first half of a block, and the difference, rotated by a twiddle, goes to the second. Products
 * lose their lowest bit here just as in the portable twins, so a change to the rounding has to be
 * made in both sets.
 */
#include <arm_neon.h>

#include <algorithm>

#include "common/neon_points.h"
#include "ogg/decoder/kernels.h"

namespace vemo::vorbis::neon {
namespace {

// The four values before `end`, the last one first.
VEMO_INLINE int32x4_t load_backwards(const int32_t* end) { return reversed(vld1q_s32(end - 4)); }

// The Q31 product, without its lowest bit. No factor is -1, so it never saturates.
VEMO_INLINE int32x4_t product(int32x4_t value, int32x4_t factor) {
  // The instruction doubles the product and keeps the upper half. Clearing the lowest bit then
  // equals taking the upper half first and doubling it: 7 times one half gives 3, then 2.
  return vbicq_s32(vqdmulhq_s32(value, factor), vdupq_n_s32(1));
}

// The twiddle has the cosines for its real parts and the sines for its imaginary ones.
VEMO_INLINE Complex4 rotate(Complex4 value, Complex4 twiddle) {
  // The negated sine turns the first difference into re * cos + im * sin. Adding the two products
  // instead would add up their downward bias.
  return {wrap_sub(product(value.re, twiddle.re), product(value.im, vnegq_s32(twiddle.im))),
          wrap_sub(product(value.im, twiddle.re), product(value.re, twiddle.im))};
}

// Both inputs are loaded before either result is stored, as the results replace them. Sums that
// leave 32 bits wrap here, whereas zvorbisd_genric_bfly saturates.
VEMO_INLINE void wrapping_butterfly(int32_t* re, int half, int points, Complex4 twiddle) {
  const Complex4 a = load_points(re, points);
  const Complex4 b = load_points(re + half, points);
  store_points(re, points, {wrap_add(a.re, b.re), wrap_add(a.im, b.im)});
  store_points(re + half, points, rotate({wrap_sub(a.re, b.re), wrap_sub(a.im, b.im)}, twiddle));
}

}  // namespace

// From both ends at once, so that each load feeds two groups of points.
void zvorbisd_pre_symmetry(const int32_t* lines, int32_t* z, int points, const int32_t* twiddles) {
  for (int low = 0, high = points - 4; low < high; low += 4, high -= 4) {
    const int32x4x2_t front = vld2q_s32(lines + 2 * low);
    const int32x4x2_t back = vld2q_s32(lines + 2 * high);
    store_points(z + low, points,
                 rotate({front.val[0], reversed(back.val[1])}, load_points(twiddles + low, points)));
    store_points(z + high, points,
                 rotate({back.val[0], reversed(front.val[1])}, load_points(twiddles + high, points)));
  }
}

// Twiddle by twiddle, as all blocks use the same ones.
void zvorbisd_genric_bfly(int32_t* z, int points, int size, const int32_t* twiddles) {
  const int half = size / 2;
  for (int k = 0; k < half; k += 4) {
    const Complex4 twiddle = load_points(twiddles + k, half);
    // The comparison has to be <, since a start of z + k with k above 0 steps over z + points
    // without meeting it.
    for (int32_t* re = z + k; re < z + points; re += size) {
      const Complex4 a = load_points(re, points);
      const Complex4 b = load_points(re + half, points);
      store_points(re, points, {vqaddq_s32(a.re, b.re), vqaddq_s32(a.im, b.im)});
      store_points(re + half, points, rotate({vqsubq_s32(a.re, b.re), vqsubq_s32(a.im, b.im)}, twiddle));
    }
  }
}

void zvorbisd_bfly_32(int32_t* z, int points) {
  // The table has eight cosines and then eight sines, so `first` serves points 0 to 3 of a block
  // and `second` points 4 to 7.
  const Complex4 first = load_points(small_stage_twiddles<16>.data(), 8);
  const Complex4 second = load_points(small_stage_twiddles<16>.data() + 4, 8);
  for (int32_t* re = z; re != z + points; re += 16) {
    wrapping_butterfly(re, 8, points, first);
    wrapping_butterfly(re + 4, 8, points, second);
  }
}

void zvorbisd_bfly_16(int32_t* z, int points) {
  const Complex4 twiddle = load_points(small_stage_twiddles<8>.data(), 4);
  for (int32_t* re = z; re != z + points; re += 8) wrapping_butterfly(re, 4, points, twiddle);
}

void zvorbisd_imdct_step7(int32_t* z, int points, const int32_t* twiddles) {
  for (int k = 0; k < points; k += 4) {
    store_points(z + k, points, rotate(load_points(z + k, points), load_points(twiddles + k, points)));
  }
}

void zvorbisd_imdct_step8(const int32_t* z, int32_t* block, int points) {
  const int32_t* const im = z + points;
  // Half the points are enough, because each turn takes four from the front and four from the
  // back. `z` and `block` must not overlap, as later turns still read the back.
  for (int k = 0; k < points / 2; k += 4) {
    const Complex4 front = load_points(z + k, points);
    vst2q_s32(block + 2 * k, (int32x4x2_t{wrap_neg(front.im), load_backwards(z + points - k)}));
    vst2q_s32(block + points + 2 * k, (int32x4x2_t{wrap_neg(front.re), load_backwards(im + points - k)}));
  }
}

void zvorbisd_crosslap1(int32_t* middle, const int32_t* tail, const int32_t* head, const int32_t* window,
                        int count) {
  // Now points at the window's centre, from which one factor is read forwards and the other
  // backwards.
  window += count;
  const auto overlap = [&](int i) {
    const int32x4_t fading = product(vld1q_s32(tail + i), vld1q_s32(window + i));
    const int32x4_t minus_rising = product(vld1q_s32(head + i), vnegq_s32(load_backwards(window - i)));
    // Result i belongs at middle - 1 - i, hence the reversal. Subtracting the negated product adds
    // the head, which lies mirrored but unnegated in this half of the overlap.
    vst1q_s32(middle - 4 - i, reversed(wrap_sub(fading, minus_rising)));
  };
  for (int i = 0; i < count; i += 8) {
    overlap(i);
    overlap(i + 4);
  }
}

void zvorbisd_crosslap2(int32_t* middle, const int32_t* tail, const int32_t* head, const int32_t* window,
                        int count) {
  window += count;
  const auto overlap = [&](int i) {
    const int32x4_t fading = product(vld1q_s32(tail + i), load_backwards(window - i));
    const int32x4_t rising = product(vld1q_s32(head + i), vld1q_s32(window + i));
    // After the middle the head enters negated, so its product is subtracted as it is.
    vst1q_s32(middle + i, wrap_sub(fading, rising));
  };
  for (int i = 0; i < count; i += 8) {
    overlap(i);
    overlap(i + 4);
  }
}

void zvorbisd_output_to_pcm_16bit(const int32_t* samples, int16_t* pcm, int count) {
  // The shift is 9 bits, with rounding: 255 gives 0 and 256 gives 1. Full scale, 2^24, would give
  // 32768 and saturates to 32767.
  const auto narrow = [&](int i) { return vqrshrn_n_s32(vld1q_s32(samples + i), shift_to_16_bits); };
  for (int i = 0; i < count; i += 16) {
    vst1q_s16(pcm + i, vcombine_s16(narrow(i), narrow(i + 4)));
    vst1q_s16(pcm + i + 8, vcombine_s16(narrow(i + 8), narrow(i + 12)));
  }
}

void zvorbisd_render_line(int count, int x0, int x1, int y0, int y1, int base, int32_t* lines) {
  LineGains gains(x1 - x0, y0, y1, base);
  const auto scale_pair = [&](int32x2_t values) {
    // Each call of next() moves on by one line, so the two gains are fetched in separate
    // statements to keep their order.
    const int32x2_t first = vld1_dup_s32(&gains.next());
    return vshrn_n_s64(vmull_s32(values, vld1_lane_s32(&gains.next(), first, 1)), gain_shift);
  };
  const int end = std::min(count, x1);
  int x = x0;
  for (; x + 4 <= end; x += 4) {
    const int32x4_t values = vld1q_s32(lines + x);
    // Computed before the upper pair in a statement of its own, because the order in which
    // arguments are evaluated is unspecified.
    const int32x2_t low = scale_pair(vget_low_s32(values));
    vst1q_s32(lines + x, vcombine_s32(low, scale_pair(vget_high_s32(values))));
  }
  // Up to three lines remain, and `gains` carries on from where the vectors stopped.
  for (; x < end; ++x) lines[x] = mul_shift<gain_shift>(lines[x], gains.next());
}

}  // namespace vemo::vorbis::neon
