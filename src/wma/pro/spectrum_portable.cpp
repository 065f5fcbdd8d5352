/*
 * Does the spectrum steps in plain loops over arrays. Nothing is kept between calls. All but
 * zwmad_find_max write their results over their input, for which apply_matrix needs a copy on the
 * stack.
 */
#include <algorithm>

#include "common/fixed_point.h"
#include "wma/pro/spectrum_kernels.h"
#include "wma/stream_params.h"

namespace vemo::wma::pro::portable {

VEMO_CLONED uint32_t zwmad_find_max(const int32_t* x, int count) {
  uint32_t bits = 0;
  for (int i = 0; i < count; ++i) bits |= static_cast<uint32_t>(wrap_abs(x[i]));
  return bits;
}

VEMO_CLONED void zwmadp_pr_scale_coefs(int shift, int count, int32_t* x) {
  // C++ does not define shifts by 32 or more. So large left shifts write zeros, and right shifts
  // stop at 31, which leaves only the sign: -5 becomes -1.
  if (shift >= 32) {
    std::fill_n(x, count, 0);
  } else if (shift >= 0) {
    for (int i = 0; i < count; ++i) x[i] <<= shift;
  } else {
    for (int i = 0, right = std::min(-shift, 31); i < count; ++i) x[i] >>= right;
  }
}

void zwmadp_ps_scale_coefs(int shift, int count, int32_t* x) { zwmadp_pr_scale_coefs(-shift, count, x); }

// The low word is the same whether or not the shift keeps the sign, and x86 has vector shifts only without.
VEMO_CLONED void multiply(int32_t* x, int count, int32_t factor, int shift) {
  for (int i = 0; i < count; ++i) {
    x[i] = static_cast<int32_t>(static_cast<uint64_t>(mul_wide(x[i], factor)) >> shift);
  }
}

VEMO_CLONED void apply_matrix(int32_t* const* planes, int n, const int32_t* matrix, int begin, int count) {
  constexpr int block = 64;
  int32_t inputs[max_channels][block];
  for (int start = begin; start < begin + count; start += block) {
    const int length = std::min(block, begin + count - start);
    // The rows overwrite the planes that they are made from, so each block is saved first. A count
    // of 100 is done as 64 and 36.
    for (int c = 0; c < n; ++c) std::copy_n(planes[c] + start, length, inputs[c]);
    for (int row = 0; row < n; ++row) {
      int32_t* sums = planes[row] + start;
      std::fill_n(sums, length, 0);
      for (int c = 0; c < n; ++c) {
        const int32_t factor = matrix[row * n + c];
        for (int i = 0; i < length; ++i) sums[i] = wrap_add(sums[i], mul_shift<30>(inputs[c][i], factor));
      }
    }
  }
}

}  // namespace vemo::wma::pro::portable
