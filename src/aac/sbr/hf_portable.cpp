#include "aac/sbr/hf_kernels.h"

namespace vemo::aac::sbr::portable {

VEMO_CLONED void zaacd_cov_matrix(int bands, const QmfMatrix& matrix, Covariances& covariances) {
  constexpr int slots = std::tuple_size_v<QmfMatrix>;
  for (int band = 0; band < bands; ++band) {
    Row<slots> x;
    int32_t used_bits = 0;
    for (int n = 0; n < slots; ++n) x.set(n, matrix[n][band]);
    for (int n = 0; n < slots; ++n) used_bits |= (x.re[n] ^ (x.re[n] >> 31)) | (x.im[n] ^ (x.im[n] >> 31));
    const int shift = std::max(headroom(used_bits) - covariance_headroom, 0);
    for (int n = 0; n < slots; ++n) x.set(n, x[n] << shift);

    Sample phi01 = {0, 0};
    Sample phi02 = {0, 0};
    Wrapping phi11 = 0;
    for (int n = 2; n < slots; ++n) {
      phi01 = phi01 + x[n].times_conjugate(x[n - 1]);
      phi02 = phi02 + x[n].times_conjugate(x[n - 2]);
      phi11 += x[n - 1].energy();
    }
    covariances.phi01.set(band, phi01);
    covariances.phi02.set(band, phi02);
    covariances.phi12.set(band,
                          phi01 + x[1].times_conjugate(x[0]) - x[slots - 1].times_conjugate(x[slots - 2]));
    covariances.phi11[band] = phi11.value;
    covariances.phi22[band] = (phi11 + x[0].energy() - x[slots - 2].energy()).value;
  }
}

VEMO_CLONED void zaacd_apply_lpc(int count, const Predictors& predictors, int source, int target, int width,
                                 QmfSlot* slots) {
  for (QmfSlot* slot = slots; slot < slots + count; ++slot) {
    Row<core_bands> filtered;
    for (int band = source; band < source + width; ++band) {
      const Sample prediction =
          slot[-1][band] * predictors.last[band] + slot[-2][band] * predictors.before_last[band];
      filtered.set(band, slot[0][band] + (prediction << 4));
    }
    slot->copy(target, filtered, source, width);
  }
}

VEMO_CLONED int zaacd_gen_qmf_matrix(int first, int phase, int noise_index, int count, const Levels& levels,
                                     QmfSlot& __restrict slot) {
  const Complex<int32_t> even = sinusoid_direction(phase, 0);
  for (int band = first; band < first + count; ++band) {
    const Sample scaled = {mul_shift<Levels::gain_fraction_bits>(slot.re[band], levels.gain[band]),
                           mul_shift<Levels::gain_fraction_bits>(slot.im[band], levels.gain[band])};
    const Sample noise =
        zaacd_tbl_noise[noise_index + band - first] * Wrapping(levels.noise[band]) >> noise_shift;
    const Wrapping level = levels.sinusoid[band];
    slot.set(band, scaled + noise + Sample{level * even.re, level * (band & 1 ? -even.im : even.im)});
  }
  return (noise_index + count) % noise_length;
}

}  // namespace vemo::aac::sbr::portable
