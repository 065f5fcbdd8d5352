/*
 * Computes the MDCT stages one value at a time in plain C++. Windowing folds 2N samples into N/2
 * complex points, which are rotated, transformed by one radix-4 stage and several radix-2 stages,
 * and rotated again into N lines. Sums and products are formed in 64 bits and shifted down once
 * per step. The FFT stages divide by 4 and by 2 as they go, which adds up to the number of points.
 */
#include "aac/mdct_kernels.h"
#include "aac/windows.h"
#include "common/fixed_point.h"

namespace vemo::aac::portable {
namespace {

// An arithmetic shift rounds down and not towards zero: -5 shifted by 2 gives -2.
constexpr int32_t narrow(int64_t value, int shift) { return static_cast<int32_t>(value >> shift); }

// The results go out in bit-reversed order, as two radix-2 stages would leave them.
void radix4_stage(int count, const int32_t* __restrict in, int32_t* __restrict out) {
  const int quarter = count / 4;
  for (int i = 0; i < quarter; ++i) {
    // Widened to 64 bits, because the sum of four values can need 34 bits before it is divided by
    // 4.
    const auto re = [&](int k) -> int64_t { return in[i + k * quarter]; };
    const auto im = [&](int k) -> int64_t { return in[count + i + k * quarter]; };
    const auto put = [&](int k, int64_t real, int64_t imaginary) {
      out[4 * i + k] = narrow(real, 2);
      out[count + 4 * i + k] = narrow(imaginary, 2);
    };
    put(0, re(0) + re(2) + (re(1) + re(3)), im(0) + im(2) + (im(1) + im(3)));
    put(1, re(0) + re(2) - (re(1) + re(3)), im(0) + im(2) - (im(1) + im(3)));
    // Output 2 holds frequency 1 and output 1 holds frequency 2, which is the bit-reversed order
    // that the next stages take.
    put(2, re(0) - re(2) + (im(1) - im(3)), im(0) - im(2) - (re(1) - re(3)));
    put(3, re(0) - re(2) - (im(1) - im(3)), im(0) - im(2) + (re(1) - re(3)));
  }
}

void radix2_stage(int count, int joined, const int32_t* __restrict in, int32_t* __restrict out) {
  const int half = count / 2;
  for (int i = 0; i < half; ++i) {
    // The mask is i modulo joined, a power of two: with joined = 4, butterfly 6 takes entry 4 + 2.
    // The shift to Q31 cannot overflow because the table holds half the cosine, at most 0.5.
    const int32_t cos = zaac_tbl_fftcos[joined + (i & (joined - 1))] << fft_twiddle_shift;
    const int32_t sin = zaac_tbl_fftsin[joined + (i & (joined - 1))] << fft_twiddle_shift;
    // Half of a in Q31, to match b times a half-scale twiddle. The outputs are thus (a + b) / 2
    // and (a - b) / 2: with a twiddle of 1, 100 and 40 become 70 and 30.
    const int64_t a_re = int64_t{in[i]} << 30;
    const int64_t a_im = int64_t{in[count + i]} << 30;
    const int64_t b_re = mul_wide(in[half + i], cos) + mul_wide(in[count + half + i], sin);
    const int64_t b_im = mul_wide(in[count + half + i], cos) - mul_wide(in[half + i], sin);
    out[2 * i] = narrow(a_re + b_re, 31);
    out[2 * i + 1] = narrow(a_re - b_re, 31);
    out[count + 2 * i] = narrow(a_im + b_im, 31);
    out[count + 2 * i + 1] = narrow(a_im - b_im, 31);
  }
}

}  // namespace

// Point k is the folded values 2k and lines - 1 - 2k. The second half of the window folds into the lower
// values, outwards from its middle, and the first half into the upper ones, inwards from its ends.
void zaac_tf_windowing(int lines, const int16_t* samples, const int32_t* first, const int32_t* second,
                       int32_t* points) {
  const int count = lines / 2;
  const int16_t* late = samples + lines;
  const auto lower = [&](int n) {
    return narrow(
        mul_wide(late[count - 1 - n], second[count + n]) + mul_wide(late[count + n], second[count - 1 - n]),
        16);
  };
  const auto upper = [&](int n) {
    return narrow(mul_wide(samples[lines - 1 - n], first[lines - 1 - n]) - mul_wide(samples[n], first[n]),
                  16);
  };
  // Each pass writes four values. For 1,024 lines, k = 0 sets the real parts of points 0 and 256
  // and, at indexes 1023 and 767, the imaginary parts of points 511 and 255.
  for (int k = 0; k < count / 2; ++k) {
    points[k] = lower(2 * k);
    points[lines - 1 - k] = lower(2 * k + 1);
    points[count / 2 + k] = upper(2 * k);
    points[count + count / 2 - 1 - k] = upper(2 * k + 1);
  }
}

void zaac_tf_pre_fft(int lines, const int32_t* points, int32_t* rotated) {
  const int count = lines / 2;
  const auto [cos, sin] = twiddles_for(lines);
  for (int k = 0; k < count; ++k) {
    const int32_t re = points[k];
    const int32_t im = points[count + k];
    rotated[k] = narrow(mul_wide(re, cos[k]) + mul_wide(im, sin[k]), 31);
    rotated[count + k] = narrow(mul_wide(im, cos[k]) - mul_wide(re, sin[k]), 31);
  }
}

void zaac_tf_fft(int lines, int32_t* points, int32_t* scratch) {
  run_fft_stages(lines, points, scratch, radix4_stage, radix2_stage);
}

void zaac_tf_post_fft(int lines, const int32_t* points, int32_t* output) {
  const int count = lines / 2;
  // The FFT divides by 512 for long blocks but only by 64 for short ones. The three extra bits of
  // shift for short blocks make up for this factor of 8.
  const int shift = post_fft_shift(lines);
  const auto [cos, sin] = twiddles_for(lines);
  for (int k = 0; k < count; ++k) {
    const int32_t re = points[k];
    const int32_t im = points[count + k];
    output[2 * k] = narrow(-mul_wide(re, cos[k]) - mul_wide(im, sin[k]), shift);
    output[lines - 1 - 2 * k] = narrow(mul_wide(im, cos[k]) - mul_wide(re, sin[k]), shift);
  }
}

}  // namespace vemo::aac::portable
