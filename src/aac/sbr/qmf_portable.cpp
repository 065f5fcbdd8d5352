#include "aac/decoder/records.h"
#include "aac/sbr/qmf_kernels.h"

namespace vemo::aac::sbr::portable {

VEMO_CLONED void zaacd_win_an(const int32_t* window, const int32_t* delay, Points& points) {
  std::array<int32_t, qmf_bands> u;
  for (int n = 0; n < qmf_bands; ++n) {
    Wrapping sum = 0;
    for (int tap = 0; tap < analysis_taps; tap += qmf_bands) sum += mul_high(delay[tap + n], window[tap + n]);
    u[n] = sum.value >> 1;
  }
  points.re[0] = u[0];
  for (int n = 1; n < fft_points; ++n) points.re[n] = -u[qmf_bands - n];
  for (int n = 0; n < fft_points; ++n) points.im[n] = u[fft_points - n];
}

VEMO_CLONED void zaacd_pre_mul(Points& points) {
  for (int n = 0; n < fft_points; ++n) points.set(n, points[n] * zaacd_tbl_sbr_pre_fft_64[n]);
}

VEMO_CLONED void zaacd_post_mul(int bands, const Points& points, QmfSlot& slot) {
  Points y;
  for (int k = 0; k < fft_points; ++k) y.set(k, points[k] * zaacd_tbl_sbr_post_fft_64[k]);
  for (int k = 0; k < fft_points / 2; ++k) {
    const Sample mirror = y[fft_points - 1 - k];
    slot.set(2 * k, y[k]);
    slot.set(2 * k + 1, {-mirror.im, -mirror.re});
  }
  slot.clear_from(bands);
}

void zaacd_input_bit_reversal(Points& points) {
  for (int32_t* parts : {points.re.data(), points.im.data()}) {
    std::swap_ranges(parts + 4, parts + 8, parts + 16);
    std::swap_ranges(parts + 12, parts + 16, parts + 24);
  }
}

VEMO_CLONED void zaacd_rad_8_pass(Points& points) {
  const Points x = points;
  for (int g = 0; g < 4; ++g) {
    const auto y = half_dft8(dft4(x[g], x[8 + g], x[4 + g], x[12 + g]),
                             dft4(x[16 + g], x[24 + g], x[20 + g], x[28 + g]));
    for (int k = 0; k < 8; ++k) points.set(8 * g + k, y[k]);
  }
}

VEMO_CLONED void zaacd_rad_4_pass(Points& points) {
  const auto rotated = [&](int n) { return points[n] * zaacd_tbl_sbr_fft_twf[n]; };
  for (int k = 0; k < 8; ++k) {
    const auto y = dft4(points[k] >> 2, rotated(8 + k), rotated(16 + k), rotated(24 + k));
    for (int quarter = 0; quarter < 4; ++quarter) points.set(8 * quarter + k, y[quarter]);
  }
}

VEMO_CLONED void zaacd_pre_tw_stg(const QmfSlot& slot, Points& cosine, Points& sine) {
  for (int n = 0; n < fft_points; ++n) {
    const int mirror = fft_points - 1 - n;
    cosine.re[n] = slot.re[2 * n];
    cosine.im[mirror] = slot.re[2 * n + 1];
    sine.im[n] = slot.im[2 * n];
    sine.re[mirror] = slot.im[2 * n + 1];
  }
  zaacd_pre_mul(cosine);
  zaacd_pre_mul(sine);
}

VEMO_CLONED void zaacd_post_tw_stg(const Points& cosine, const Points& sine, int32_t* delay) {
  Points sum;
  Points difference;
  for (int k = 0; k < fft_points; ++k) {
    const Sample a = cosine[k] * zaacd_tbl_sbr_post_fft_64[k];
    const Sample b = sine[k] * zaacd_tbl_sbr_post_fft_64[k];
    sum.set(k, b + a);
    difference.set(k, b - a);
  }
  for (int k = 0; k < fft_points; ++k) {
    delay[2 * k] = difference.re[k];
    delay[2 * k + 1] = sum.im[fft_points - 1 - k];
    delay[qmf_bands + 2 * k] = difference.im[k];
    delay[qmf_bands + 2 * k + 1] = sum.re[fft_points - 1 - k];
  }
  std::copy_n(delay, synthesis_step, delay + synthesis_span);
}

VEMO_CLONED int32_t* zaacd_win_syn(const int32_t* window, const int32_t* delay, int32_t* __restrict output) {
  for (int k = 0; k < qmf_bands; ++k) {
    Wrapping sum = 0;
    for (int i = 0; i < 5; ++i) {
      sum += mul_high(delay[256 * i + k], window[128 * i + k]);
      sum += mul_high(delay[256 * i + 192 + k], window[128 * i + 64 + k]);
    }
    output[k] = saturate_bits<16>(sum.value >> 3) << time_fraction_bits;
  }
  return output + qmf_bands;
}

}  // namespace vemo::aac::sbr::portable
