/*
 * Runs the spectrum loops on four-lane NEON vectors. There is no loop for leftover values, so the
 * counts must be the multiples that spectrum_kernels.h asks for. The functions share no state.
 * apply_matrix picks the copy of apply_matrix_of that is unrolled for its matrix size; the others
 * make a single pass over one array.
 */
#include <arm_neon.h>

#include <algorithm>
#include <array>

#include "wma/pro/spectrum_kernels.h"

namespace vemo::wma::pro::neon {
namespace {

template <int N>
void apply_matrix_of(int32_t* const* planes, const int32_t* matrix, int begin, int count) {
  for (int i = begin; i < begin + count; i += 4) {
    int32x4_t inputs[N];
#pragma GCC unroll 8
    // All N inputs are loaded before any row is stored, because planes[row] is also an input of
    // the rows that follow.
    for (int c = 0; c < N; ++c) inputs[c] = vld1q_s32(planes[c] + i);
    for (int row = 0; row < N; ++row) {
      int32x4_t sums = vdupq_n_s32(0);
#pragma GCC unroll 8
      for (int c = 0; c < N; ++c) {
        const int32x2_t factor = vld1_dup_s32(matrix + row * N + c);
        // Each product loses its fraction before it is added: 3 * 0.5 taken twice gives 1 + 1 = 2,
        // not 3.
        sums = vaddq_s32(sums, vcombine_s32(vshrn_n_s64(vmull_s32(vget_low_s32(inputs[c]), factor), 30),
                                            vshrn_n_s64(vmull_s32(vget_high_s32(inputs[c]), factor), 30)));
      }
      vst1q_s32(planes[row] + i, sums);
    }
  }
}

}  // namespace

uint32_t zwmad_find_max(const int32_t* x, int count) {
  // The OR keeps the top bit of the largest magnitude: 5 and 8 give 13, which needs four bits as 8
  // does.
  int32x4_t bits = vdupq_n_s32(0);
  for (const int32_t* end = x + count; x < end; x += 8) {
    bits = vorrq_s32(bits, vorrq_s32(vabsq_s32(vld1q_s32(x)), vabsq_s32(vld1q_s32(x + 4))));
  }
  const int32x2_t halves = vorr_s32(vget_low_s32(bits), vget_high_s32(bits));
  return static_cast<uint32_t>(vget_lane_s32(halves, 0) | vget_lane_s32(halves, 1));
}

void zwmadp_pr_scale_coefs(int shift, int count, int32_t* x) {
  // vshlq_s32 looks only at the low byte of each lane, so without the clamp a shift of 256 would
  // act as 0.
  const int32x4_t amount = vdupq_n_s32(std::clamp(shift, -32, 32));
  for (const int32_t* end = x + count; x < end; x += 8) {
    vst1q_s32(x, vshlq_s32(vld1q_s32(x), amount));
    vst1q_s32(x + 4, vshlq_s32(vld1q_s32(x + 4), amount));
  }
}

void zwmadp_ps_scale_coefs(int shift, int count, int32_t* x) { zwmadp_pr_scale_coefs(-shift, count, x); }

void multiply(int32_t* x, int count, int32_t factor, int shift) {
  const int32x2_t factors = vdup_n_s32(factor);
  const int64x2_t amount = vdupq_n_s64(-shift);
  for (const int32_t* end = x + count; x < end; x += 4) {
    const int32x4_t values = vld1q_s32(x);
    vst1q_s32(x, vcombine_s32(vmovn_s64(vshlq_s64(vmull_s32(vget_low_s32(values), factors), amount)),
                              vmovn_s64(vshlq_s64(vmull_s32(vget_high_s32(values), factors), amount))));
  }
}

void apply_matrix(int32_t* const* planes, int n, const int32_t* matrix, int begin, int count) {
  constexpr std::array by_size = {apply_matrix_of<1>, apply_matrix_of<2>, apply_matrix_of<3>,
                                  apply_matrix_of<4>, apply_matrix_of<5>, apply_matrix_of<6>,
                                  apply_matrix_of<7>, apply_matrix_of<8>};
  // n is not checked here and must be from 1 to 8.
  by_size[n - 1](planes, matrix, begin, count);
}

}  // namespace vemo::wma::pro::neon
