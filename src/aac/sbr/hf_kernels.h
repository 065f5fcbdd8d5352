// The hot loops of HF generation and adjustment. All of them work on neighbouring bands side by side.
#pragma once

#include "aac/sbr/tables.h"

namespace vemo::aac::sbr {

// phi(i, j) of ISO/IEC 14496-3, 4.6.18.6.2, at a scale of its own for each band.
struct Covariances {
  Row<core_bands> phi01;
  Row<core_bands> phi02;
  Row<core_bands> phi12;
  std::array<int32_t, core_bands> phi11;
  std::array<int32_t, core_bands> phi22;
};

// The weights of the last sample and the one before it, by source band. Q28.
struct Predictors {
  Row<core_bands> last;
  Row<core_bands> before_last;
};

// Amplitudes by QMF band.
struct Levels {
  static constexpr int gain_fraction_bits = 22;
  static constexpr int noise_fraction_bits = 12;

  std::array<int32_t, qmf_bands> gain;
  std::array<int32_t, qmf_bands> noise;
  std::array<int32_t, qmf_bands> sinusoid;  // as the samples
};

namespace portable {

// Of the lowest `bands`, a multiple of four.
void zaacd_cov_matrix(int bands, const QmfMatrix& matrix, Covariances& covariances);

// Filters `width` bands from `source` on into those from `target` on, in `count` slots. The two slots before
// them are read too.
void zaacd_apply_lpc(int count, const Predictors& predictors, int source, int target, int width,
                     QmfSlot* slots);

// Scales `count` bands and adds noise and sinusoids; `phase` counts quarter turns. Returns the next noise
// index.
int zaacd_gen_qmf_matrix(int first, int phase, int noise_index, int count, const Levels& levels,
                         QmfSlot& slot);

}  // namespace portable

namespace neon {
decltype(portable::zaacd_cov_matrix) zaacd_cov_matrix;
decltype(portable::zaacd_apply_lpc) zaacd_apply_lpc;
decltype(portable::zaacd_gen_qmf_matrix) zaacd_gen_qmf_matrix;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

// What a band's largest sample keeps free, so that the sums fit.
inline constexpr int covariance_headroom = 6;

// From a sample of the noise table times a level to a QMF sample.
inline constexpr int noise_shift = Levels::noise_fraction_bits - 1 - qmf_fraction_bits;

// The sinusoid's direction in a band: the imaginary part alternates from band to band.
constexpr Complex<int32_t> sinusoid_direction(int phase, int band) {
  constexpr int32_t cosine[] = {1, 0, -1, 0};
  return {cosine[phase], cosine[(phase + 3) & 3] * (1 - 2 * (band & 1))};
}

}  // namespace vemo::aac::sbr
