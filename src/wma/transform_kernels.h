// The three steps of a DCT-IV of `size` values, by way of a complex FFT of half as many points. Complex
// arrays hold all real parts, then all imaginary parts.
#pragma once

#include <cstdint>

#include "common/kernel.h"

namespace vemo::wma {

// A run of angles, Q31.
struct Rotations {
  const int32_t* cos;
  const int32_t* sin;
};

// Where the twiddles of a radix-4 stage over `points` points start: for k = 1, 2 and 3 in turn, the cosines
// and the sines of 2 pi k p / points for p < points / 4.
constexpr int fft_stage_offset(int points) { return 3 * points / 2; }

namespace portable {
// z[n] = (x[2n] + j x[size - 1 - 2n]) / 2, turned back by the twiddles.
void zwmad_pre_fft(const int32_t* x, int size, Rotations twiddles, int32_t* z);
// The transform of z, as the step above leaves it, times 2 / points and in natural order. z is followed by as
// much room again; the result is in one of the two halves, and is returned.
int32_t* zwmad_fft(int32_t* z, int points, const int32_t* twiddles);
// With y = z turned back by the twiddles, x[2n] = Re y[n] and x[size - 1 - 2n] = -Im y[n]. May spoil z, and
// returns the bitwise OR of the magnitudes of x.
uint32_t zwmad_post_fft(int32_t* z, int size, Rotations twiddles, int32_t* x);

// The same three, with truncated products where those round.
decltype(zwmad_pre_fft) zwmad_pre_fft_std;
decltype(zwmad_fft) zwmad_fft_std;
decltype(zwmad_post_fft) zwmad_post_fft_std;

// Reverses x; size is a multiple of 8.
void zwmad_flip_coeff(int32_t* x, int size);
}  // namespace portable

namespace neon {
decltype(portable::zwmad_pre_fft) zwmad_pre_fft, zwmad_pre_fft_std;
decltype(portable::zwmad_fft) zwmad_fft, zwmad_fft_std;
decltype(portable::zwmad_post_fft) zwmad_post_fft, zwmad_post_fft_std;
decltype(portable::zwmad_flip_coeff) zwmad_flip_coeff;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::wma
