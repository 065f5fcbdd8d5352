/*
 * Implements the QMF stages on generic lane types, with the same order of points and the same
 * scaling from stage to stage as the kernel interface sets out. Where an output pairs a point with
 * its mirror at the far end, the rotated values are first completed in local arrays and then read
 * in a second loop. The FFT stages work in place and must run as reorder, eight-point pass,
 * four-point pass.
 */
#include "aac/decoder/records.h"
#include "aac/sbr/lane_rows.h"
#include "aac/sbr/qmf_kernels.h"

namespace vemo::aac::sbr::portable {

// The loops have no tail handling, so both lengths must be whole numbers of registers.
static_assert(fft_points % lane_count == 0 && qmf_bands % lane_count == 0);

// Five taps, 64 samples apart, make up each of the 64 sums. A product with the Q31 window keeps
// only its high word, a gain of 1/2, and the final shift brings it to 1/4.
void zaacd_win_an(const int32_t* window, const int32_t* delay, Points& points) {
  std::array<int32_t, qmf_bands> u;
  with_lanes([&]<Lanes L>(L) {
    for (int n = 0; n < qmf_bands; n += lane_count) {
      L sum = L::all(0);
      for (int tap = 0; tap < analysis_taps; tap += qmf_bands)
        sum = sum + mul_high(L::load(delay + tap + n), L::load(window + tap + n));
      (sum >> 1).store(&u[n]);
    }
  });
  // Point 0 takes u[0] unnegated. The others run backwards: point 1 is -u[63] + i u[31], and point
  // 31 is -u[33] + i u[1].
  points.re[0] = u[0];
  for (int n = 1; n < fft_points; ++n) points.re[n] = -u[qmf_bands - n];
  for (int n = 0; n < fft_points; ++n) points.im[n] = u[fft_points - n];
}

void zaacd_pre_mul(Points& points) {
  with_lanes([&]<Lanes L>(L) {
    for (int n = 0; n < fft_points; n += lane_count)
      store(times(load<L>(points, n), load<L>(zaacd_tbl_sbr_pre_fft_64, n)), points, n);
  });
}

// Slot values 2k and 2k + 1 are y[k] and -i conj(y[31 - k]).
void zaacd_post_mul(int bands, const Points& points, QmfSlot& slot) {
  with_lanes([&]<Lanes L>(L) {
    // All 32 points are rotated first, since the pair at k also needs y[31 - k]: bands 0 and 1
    // come from y[0] and y[31].
    Points y;
    for (int k = 0; k < fft_points; k += lane_count)
      store(times(load<L>(points, k), load<L>(zaacd_tbl_sbr_post_fft_64, k)), y, k);
    for (int k = 0; k < fft_points / 2; k += lane_count) {
      const Complex8<L> mirror = load<L>(y, fft_points - lane_count - k);
      store_zipped(L::load(&y.re[k]), -mirror.im.reversed(), &slot.re[2 * k]);
      store_zipped(L::load(&y.im[k]), -mirror.re.reversed(), &slot.im[2 * k]);
    }
  });
  slot.clear_from(bands);
}

void zaacd_input_bit_reversal(Points& points) {
  for (int32_t* parts : {points.re.data(), points.im.data()}) {
    std::swap_ranges(parts + 4, parts + 8, parts + 16);
    std::swap_ranges(parts + 12, parts + 16, parts + 24);
  }
}

VEMO_CLONED void zaacd_rad_8_pass(Points& points) {
  // The copy is needed because outputs land on inputs of later transforms: g = 0 overwrites points
  // 0 to 7, and g = 1 still reads points 1 and 5.
  const Points x = points;
  for (int g = 0; g < 4; ++g) {
    const auto y = half_dft8(dft4(x[g], x[8 + g], x[4 + g], x[12 + g]),
                             dft4(x[16 + g], x[24 + g], x[20 + g], x[28 + g]));
    for (int k = 0; k < 8; ++k) points.set(8 * g + k, y[k]);
  }
}

// The eight transforms of four points each take one lane.
void zaacd_rad_4_pass(Points& points) {
  static_assert(fft_points == 4 * lane_count);
  with_lanes([&]<Lanes L>(L) {
    const Complex8<L> first = load<L>(points, 0);
    // This matches the gain of 1/4 that the twiddle products give b, c and d; without it the sums
    // would mix two scales.
    const Complex8<L> a = {first.re >> 2, first.im >> 2};
    const Complex8<L> b = times(load<L>(points, 8), load<L>(zaacd_tbl_sbr_fft_twf, 8));
    const Complex8<L> c = times(load<L>(points, 16), load<L>(zaacd_tbl_sbr_fft_twf, 16));
    const Complex8<L> d = times(load<L>(points, 24), load<L>(zaacd_tbl_sbr_fft_twf, 24));
    const Complex8<L> even = a + c;
    const Complex8<L> odd = b + d;
    const Complex8<L> rest = a - c;
    // This is -i (b - d), the quarter turn of a forward transform, done by swapping parts instead
    // of multiplying.
    const Complex8<L> turned = {b.im - d.im, d.re - b.re};
    store(even + odd, points, 0);
    store(rest + turned, points, 8);
    store(even - odd, points, 16);
    store(rest - turned, points, 24);
  });
}

// The cosine points are slot.re[2n] + i slot.re[63 - 2n], the sine points slot.im[63 - 2n] + i slot.im[2n].
void zaacd_pre_tw_stg(const QmfSlot& slot, Points& cosine, Points& sine) {
  with_lanes([&]<Lanes L>(L) {
    for (int n = 0; n < fft_points; n += lane_count) {
      const Complex8<L> folded_re = load_folded<L>(slot.re.data(), fft_points, n);
      const Complex8<L> folded_im = load_folded<L>(slot.im.data(), fft_points, n);
      store(times(folded_re, load<L>(zaacd_tbl_sbr_pre_fft_64, n)), cosine, n);
      store(times(Complex8<L>{folded_im.im, folded_im.re}, load<L>(zaacd_tbl_sbr_pre_fft_64, n)), sine, n);
    }
  });
}

void zaacd_post_tw_stg(const Points& cosine, const Points& sine, int32_t* delay) {
  with_lanes([&]<Lanes L>(L) {
    // Sums and differences are both kept whole, because the loop below reads the differences
    // forwards and the sums backwards. For k = 0, delay[0] and delay[1] are difference.re[0] and
    // sum.im[31], while delay[64] and delay[65] are difference.im[0] and sum.re[31].
    Points sum;
    Points difference;
    for (int k = 0; k < fft_points; k += lane_count) {
      const Complex8<L> a = times(load<L>(cosine, k), load<L>(zaacd_tbl_sbr_post_fft_64, k));
      const Complex8<L> b = times(load<L>(sine, k), load<L>(zaacd_tbl_sbr_post_fft_64, k));
      store(b + a, sum, k);
      store(b - a, difference, k);
    }
    for (int k = 0; k < fft_points; k += lane_count) {
      const Complex8<L> mirror = load<L>(sum, fft_points - lane_count - k);
      store_zipped(L::load(&difference.re[k]), mirror.im.reversed(), delay + 2 * k);
      store_zipped(L::load(&difference.im[k]), mirror.re.reversed(), delay + qmf_bands + 2 * k);
    }
  });
  // Repeats the 128 new values 1,280 further on, so that a window starting later in the line can
  // read straight through.
  std::copy_n(delay, synthesis_step, delay + synthesis_span);
}

int32_t* zaacd_win_syn(const int32_t* window, const int32_t* delay, int32_t* __restrict output) {
  with_lanes([=]<Lanes L>(L) {
    for (int k = 0; k < qmf_bands; k += lane_count) {
      L sum = L::all(0);
      for (int i = 0; i < 5; ++i) {
        // Of each 256 delay values only the first and last 64 are used, while the window advances
        // by 128. For i = 1, delay values 256-319 meet coefficients 128-191 and values 448-511
        // meet 192-255.
        sum = sum + mul_high(L::load(delay + 256 * i + k), L::load(window + 128 * i + k));
        sum = sum + mul_high(L::load(delay + 256 * i + 192 + k), L::load(window + 128 * i + 64 + k));
      }
      // Limiting comes before the left shift, which would otherwise push large sums out of 32
      // bits.
      const L limited = min(max(sum >> 3, L::all(INT16_MIN)), L::all(INT16_MAX));
      (limited << time_fraction_bits).store(output + k);
    }
  });
  return output + qmf_bands;
}

}  // namespace vemo::aac::sbr::portable
