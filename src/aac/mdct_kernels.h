// The stages of the forward MDCT of `lines` (1,024 or 128) lines: a DCT-IV through a complex FFT of half as
// many points. An array of points holds all real parts, then all imaginary parts.
#pragma once

#include <array>
#include <cstdint>

#include "aac/syntax.h"
#include "common/kernel.h"

namespace vemo::aac {

namespace portable {

// Applies the rising half `first`, and `second` backwards, and folds the samples into points. Q15.
void zaac_tf_windowing(int lines, const int16_t* samples, const int32_t* first, const int32_t* second,
                       int32_t* points);
void zaac_tf_pre_fft(int lines, const int32_t* points, int32_t* rotated);
// In place, scaled by one over the number of points. `scratch` has room for `lines` values.
void zaac_tf_fft(int lines, int32_t* points, int32_t* scratch);
void zaac_tf_post_fft(int lines, const int32_t* points, int32_t* output);

}  // namespace portable

namespace neon {
decltype(portable::zaac_tf_windowing) zaac_tf_windowing;
decltype(portable::zaac_tf_pre_fft) zaac_tf_pre_fft;
decltype(portable::zaac_tf_fft) zaac_tf_fft;
decltype(portable::zaac_tf_post_fft) zaac_tf_post_fft;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

// Every stage of the FFT has the same geometry: it reads points that lie half (or a quarter of) the array
// apart and writes its results side by side. In the stage that joins transforms of B points, butterfly i
// takes the twiddle at B + i mod B. Cosine and sine at half scale, Q24.
extern const std::array<int32_t, frame_length / 2> zaac_tbl_fftcos, zaac_tbl_fftsin;
inline constexpr int fft_twiddle_shift = 7;  // to Q31

using Radix4Stage = void(int count, const int32_t* in, int32_t* out);
using Radix2Stage = void(int count, int joined, const int32_t* in, int32_t* out);

// The body of zaac_tf_fft: runs the stages back and forth between the two arrays and undoes the bit-reversed
// order that they leave.
void run_fft_stages(int lines, int32_t* points, int32_t* scratch, Radix4Stage* radix4_stage,
                    Radix2Stage* radix2_stage);

// From the product of a point and a twiddle to a line.
constexpr int post_fft_shift(int lines) { return lines == frame_length ? 39 : 42; }

}  // namespace vemo::aac
