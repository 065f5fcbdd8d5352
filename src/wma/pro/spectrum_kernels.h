// The loops over a spectrum between its decoding and its transform.
#pragma once

#include <cstdint>

#include "common/kernel.h"

namespace vemo::wma::pro {

namespace portable {
// In these three the count is a multiple of 8.
// The bitwise OR of the magnitudes.
uint32_t zwmad_find_max(const int32_t* x, int count);
// Shifts to the left, or for a negative amount to the right. Any amount will do.
void zwmadp_pr_scale_coefs(int shift, int count, int32_t* x);
// The same in the other direction.
void zwmadp_ps_scale_coefs(int shift, int count, int32_t* x);

// In these two the count is a multiple of 4.
// x becomes the low word of (x * factor) >> shift, for a shift of 0 to 32.
void multiply(int32_t* x, int count, int32_t factor, int shift);
// Multiplies the vector of the n `planes` at each position by an n x n matrix in Q30, row by row.
void apply_matrix(int32_t* const* planes, int n, const int32_t* matrix, int begin, int count);
}  // namespace portable

namespace neon {
decltype(portable::zwmad_find_max) zwmad_find_max;
decltype(portable::zwmadp_pr_scale_coefs) zwmadp_pr_scale_coefs, zwmadp_ps_scale_coefs;
decltype(portable::multiply) multiply;
decltype(portable::apply_matrix) apply_matrix;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::wma::pro
