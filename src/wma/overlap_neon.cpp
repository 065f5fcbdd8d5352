/*
 * Runs the transition loops four positions at a time, from both edges towards the boundary. Each
 * step loads four earlier samples and their four mirror images, treats them as complex numbers,
 * turns these by the window angle and stores them around the boundary. Vectors from the far side
 * are reversed on loading and again on storing, so that lanes match the window. A half that is not
 * a multiple of 4 would make the steps cross the boundary.
 */
#include "wma/overlap_kernels.h"
#include "wma/rotation_neon.h"

namespace vemo::wma::neon {
namespace {

// Elements i to i + 3 of an array of `count` that is taken from its end.
VEMO_INLINE int32x4_t load_backwards(const int32_t* values, int count, int i) {
  // With count = 8 and i = 0 this loads elements 4 to 7 and returns them as 7, 6, 5, 4.
  return reversed(vld1q_s32(values + count - 4 - i));
}

// The earlier samples are the imaginary parts, the later ones the real parts.
VEMO_INLINE void store_around(int32_t* boundary, int half, int i, Complex4 samples) {
  vst1q_s32(boundary - half + i, samples.im);
  vst1q_s32(boundary + half - 4 - i, reversed(samples.re));
}

VEMO_INLINE void finish_four(int32_t* boundary, int half, int i, int32x4_t cosine, int32x4_t sine) {
  const Complex4 halves = {load_backwards(boundary, half, i), vld1q_s32(boundary - half + i)};
  // Taking the products down by 32 instead of 31 already halves the result, so the shift that
  // follows is one less than coef_frac_bits: 32 + 4 equals 31 + 5.
  const auto [later, earlier] = turn_back<Rounding::down, 32>(halves, cosine, sine);
  store_around(boundary, half, i,
               {vshrq_n_s32(later, coef_frac_bits - 1), vshrq_n_s32(earlier, coef_frac_bits - 1)});
}

VEMO_INLINE Complex4 overlap(int32x4_t a, int32x4_t b, Rotations window, int i) {
  return turn_back<Rounding::down>({b, a}, vld1q_s32(window.cos + i), vld1q_s32(window.sin + i));
}

}  // namespace

void zwmad_ola_mono(int32_t* boundary, int half, Rotations window) {
  for (int i = 0; i < half; i += 4) {
    finish_four(boundary, half, i, vld1q_s32(window.cos + i), vld1q_s32(window.sin + i));
  }
}

void zwmad_ola_stereo(int32_t* first_boundary, int32_t* second_boundary, int half, Rotations window) {
  for (int i = 0; i < half; i += 4) {
    const int32x4_t cosine = vld1q_s32(window.cos + i);
    const int32x4_t sine = vld1q_s32(window.sin + i);
    finish_four(first_boundary, half, i, cosine, sine);
    finish_four(second_boundary, half, i, cosine, sine);
  }
}

void zwmad_ola_v3_dct_no_flip_loop(const int32_t* previous, const int32_t* current, int32_t* boundary,
                                   int half, Rotations window) {
  for (int i = 0; i < half; i += 4) {
    store_around(boundary, half, i,
                 overlap(load_backwards(previous, half, i), vld1q_s32(current + i), window, i));
  }
}

void zwmad_ola_v3_dct_flip_loop(const int32_t* previous, const int32_t* current, int32_t* boundary, int half,
                                Rotations window) {
  for (int i = 0; i < half; i += 4) {
    // Working in place is possible because each step loads just the eight samples it then
    // overwrites.
    store_around(boundary, half, i,
                 overlap(vld1q_s32(previous + i), load_backwards(current, half, i), window, i));
  }
}

void zwmad_app_win_loop(int32_t* boundary, int half, const int32_t* before, const int32_t* after) {
  for (int i = 0; i < half; i += 4) {
    // vqdmulhq_s32 doubles the product and keeps its high half, a shift by 31: 1000 times 2^30
    // gives 500. Its saturating case needs two factors of INT32_MIN, which positive weights
    // exclude.
    store_around(boundary, half, i,
                 {vqdmulhq_s32(load_backwards(boundary, half, i), vld1q_s32(after + i)),
                  vqdmulhq_s32(vld1q_s32(boundary - half + i), vld1q_s32(before + i))});
  }
}

}  // namespace vemo::wma::neon
