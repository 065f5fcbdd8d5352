/*
 * Runs the QMF stages four lanes at a time with NEON. Analysis windows the delay line into 32
 * complex points, rotates them, transforms them and unfolds them into bands. Synthesis folds a
 * slot into a cosine and a sine set, which are transformed and then combined into delay-line
 * values for the final window. The stages share no state beyond the buffers passed in, and each
 * FFT pass relies on the order left by the one before.
 */
#include "aac/decoder/records.h"
#include "aac/sbr/neon_rows.h"
#include "aac/sbr/qmf_kernels.h"

namespace vemo::aac::sbr::neon {
namespace {

// The first of the four points that mirror those from n on.
constexpr int mirror_of(int n) { return fft_points - 4 - n; }

VEMO_INLINE Samples4 rotated(const Points& points, const Points& twiddles, int first) {
  return load(points, first) * load(twiddles, first);
}

// The doubling multiply gives 2ab >> 32 and the accumulating shift halves it, so a tap adds ab >>
// 32: 2^30 times 2^30 adds 2^28.
VEMO_INLINE int32x4_t add_tap(int32x4_t sum, const int32_t* delay, const int32_t* window) {
  return vsraq_n_s32(sum, vqdmulhq_s32(vld1q_s32(delay), vld1q_s32(window)), 1);
}

// Lane g of the four vectors goes to `at` + 8 g.
VEMO_INLINE void store_quarters(int32_t* at, Lanes a, Lanes b, Lanes c, Lanes d) {
  const std::array<Lanes, 4> quarters = transposed(a, b, c, d);
  for (int g = 0; g < 4; ++g) store(at + 8 * g, quarters[g]);
}

}  // namespace

void zaacd_win_an(const int32_t* window, const int32_t* delay, Points& points) {
  std::array<int32_t, qmf_bands + 1> u;
  for (int n = 0; n < qmf_bands; n += 4) {
    int32x4_t sum = vdupq_n_s32(0);
    for (int tap = 0; tap < analysis_taps; tap += qmf_bands)
      sum = add_tap(sum, delay + tap + n, window + tap + n);
    vst1q_s32(&u[n], vshrq_n_s32(sum, 1));
  }
  // The real parts are -u[64 - n], so this extra entry makes point 0 come out as u[0] without a
  // special case in the reversed loads.
  u[qmf_bands] = -u[0];
  for (int n = 0; n < fft_points; n += 4) {
    store(points, n, reversed(Samples4{-load(&u[qmf_bands - 3 - n]), load(&u[fft_points - 3 - n])}));
  }
}

void zaacd_pre_mul(Points& points) {
  for (int n = 0; n < fft_points; n += 4) store(points, n, rotated(points, zaacd_tbl_sbr_pre_fft_64, n));
}

void zaacd_post_mul(int bands, const Points& points, QmfSlot& slot) {
  // Each pass writes eight bands, so it can run past `bands`: for 20 it writes up to band 23, and
  // clear_from then removes 20 to 23.
  for (int k = 0; 2 * k < bands; k += 4) {
    const Samples4 y = rotated(points, zaacd_tbl_sbr_post_fft_64, k);
    const Samples4 mirror = reversed(rotated(points, zaacd_tbl_sbr_post_fft_64, mirror_of(k)));
    store_interleaved(&slot.re[2 * k], y.re, -mirror.im);
    store_interleaved(&slot.im[2 * k], y.im, -mirror.re);
  }
  slot.clear_from(bands);
}

void zaacd_input_bit_reversal(Points& points) {
  // Swaps points 4-7 with 16-19 and 12-15 with 24-27, which is a 3-bit reversal of the index of
  // each group of four.
  for (int n = 4; n < 16; n += 8) {
    const Samples4 kept = load(points, n);
    store(points, n, load(points, n + 12));
    store(points, n + 12, kept);
  }
}

void zaacd_rad_8_pass(Points& points) {
  // Lane g holds the transform of the original points g, g + 4, ..., g + 28. The first dft4 takes
  // its even inputs and the second its odd ones.
  const auto y = half_dft8(dft4(load(points, 0), load(points, 8), load(points, 4), load(points, 12)),
                           dft4(load(points, 16), load(points, 24), load(points, 20), load(points, 28)));
  store_quarters(&points.re[0], y[0].re, y[1].re, y[2].re, y[3].re);
  store_quarters(&points.im[0], y[0].im, y[1].im, y[2].im, y[3].im);
  store_quarters(&points.re[4], y[4].re, y[5].re, y[6].re, y[7].re);
  store_quarters(&points.im[4], y[4].im, y[5].im, y[6].im, y[7].im);
}

void zaacd_rad_4_pass(Points& points) {
  const Points& twiddles = zaacd_tbl_sbr_fft_twf;
  for (int k = 0; k < 8; k += 4) {
    // The first quarter needs no rotation, but the shift gives it the same 1/4 gain that the Q30
    // twiddles give the other three.
    const auto y = dft4(load(points, k) >> 2, rotated(points, twiddles, 8 + k),
                        rotated(points, twiddles, 16 + k), rotated(points, twiddles, 24 + k));
    for (int quarter = 0; quarter < 4; ++quarter) store(points, 8 * quarter + k, y[quarter]);
  }
}

void zaacd_pre_tw_stg(const QmfSlot& slot, Points& cosine, Points& sine) {
  for (int n = 0; n < fft_points; n += 4) {
    const auto even = [&](const auto& parts) { return Lanes(vld2q_s32(&parts[2 * n]).val[0]); };
    const auto odd = [&](const auto& parts) { return reversed(vld2q_s32(&parts[2 * mirror_of(n)]).val[1]); };
    const Samples4 twiddle = load(zaacd_tbl_sbr_pre_fft_64, n);
    store(cosine, n, Samples4{even(slot.re), odd(slot.re)} * twiddle);
    store(sine, n, Samples4{odd(slot.im), even(slot.im)} * twiddle);
  }
}

void zaacd_post_tw_stg(const Points& cosine, const Points& sine, int32_t* delay) {
  const auto write = [&](int k, Samples4 difference, Samples4 mirror_sum) {
    const Samples4 sum = reversed(mirror_sum);
    // The second copy lets zaacd_win_syn read 1,280 consecutive values without wrapping, so both
    // copies must stay identical.
    for (int copy = 0; copy <= synthesis_span; copy += synthesis_span) {
      store_interleaved(delay + copy + 2 * k, difference.re, sum.im);
      store_interleaved(delay + copy + qmf_bands + 2 * k, difference.im, sum.re);
    }
  };
  const Points& twiddles = zaacd_tbl_sbr_post_fft_64;
  for (int k = 0; k < fft_points / 2; k += 4) {
    const Samples4 a = rotated(cosine, twiddles, k);
    const Samples4 b = rotated(sine, twiddles, k);
    const Samples4 mirror_a = rotated(cosine, twiddles, mirror_of(k));
    const Samples4 mirror_b = rotated(sine, twiddles, mirror_of(k));
    // Both ends are handled together because each output block needs the difference from its own
    // end and the reversed sum from the other.
    write(k, b - a, mirror_b + mirror_a);
    write(mirror_of(k), mirror_b - mirror_a, b + a);
  }
}

int32_t* zaacd_win_syn(const int32_t* window, const int32_t* delay, int32_t* output) {
  for (int k = 0; k < qmf_bands; k += 4) {
    int32x4_t sum = vdupq_n_s32(0);
    for (int i = 0; i < 5; ++i) {
      sum = add_tap(sum, delay + 256 * i + k, window + 128 * i + k);
      sum = add_tap(sum, delay + 256 * i + 192 + k, window + 128 * i + 64 + k);
    }
    // The narrowing shift saturates to 16 bits before the value is widened again, so loud peaks
    // clip instead of wrapping.
    vst1q_s32(output + k, vshll_n_s16(vqshrn_n_s32(sum, 3), time_fraction_bits));
  }
  return output + qmf_bands;
}

}  // namespace vemo::aac::sbr::neon
