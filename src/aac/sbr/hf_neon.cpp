/*
 * Runs the covariance, prediction and adjustment loops on four bands at a time. The covariance
 * kernel scales each band by its largest sample and gathers products over the slots, while the
 * other two rewrite QMF slots in place. Widths that do not fill a register are handled by
 * overlapping the last four bands or by calling the portable kernel.
 */
#include "aac/sbr/hf_kernels.h"
#include "aac/sbr/neon_rows.h"

namespace vemo::aac::sbr::neon {
namespace {

int32x4_t normalising_shifts(const QmfMatrix& matrix, int band) {
  int32x4_t free_bits = vdupq_n_s32(31);
  for (const QmfSlot& slot : matrix) {
    const Samples4 x = load(slot, band);
    free_bits = vminq_s32(free_bits, vminq_s32(vclsq_s32(x.re.value), vclsq_s32(x.im.value)));
  }
  // A largest sample of 1 << 20 has 10 free bits, so it moves up by 4 and keeps 6. The floor of
  // zero matters because vshlq_s32 shifts right for negative counts.
  return vmaxq_s32(vsubq_s32(free_bits, vdupq_n_s32(covariance_headroom)), vdupq_n_s32(0));
}

VEMO_INLINE Lanes amplified(Lanes samples, Lanes gains) {
  return aac::neon::narrow<Levels::gain_fraction_bits>(aac::neon::mul_wide(samples.value, gains.value));
}

}  // namespace

void zaacd_cov_matrix(int bands, const QmfMatrix& matrix, Covariances& covariances) {
  constexpr int slots = std::tuple_size_v<QmfMatrix>;
  for (int band = 0; band < bands; band += 4) {
    const int32x4_t shifts = normalising_shifts(matrix, band);
    const auto x = [&](int n) {
      const Samples4 raw = load(matrix[n], band);
      return Samples4{vshlq_s32(raw.re.value, shifts), vshlq_s32(raw.im.value, shifts)};
    };
    Samples4 before_last = x(0);
    Samples4 last = x(1);
    Samples4 phi01 = {0, 0};
    Samples4 phi02 = {0, 0};
    Lanes phi11 = 0;
    for (int n = 2; n < slots; ++n) {
      const Samples4 current = x(n);
      phi01 = phi01 + current.times_conjugate(last);
      phi02 = phi02 + current.times_conjugate(before_last);
      phi11 = phi11 + last.energy();
      before_last = last;
      last = current;
    }
    store(covariances.phi01, band, phi01);
    store(covariances.phi02, band, phi02);
    // The sum of phi12 is that of phi01 one slot earlier, so one product enters at the front and
    // one leaves at the end. With five slots, phi01 pairs slots 2-1, 3-2 and 4-3, and phi12 pairs
    // 1-0, 2-1 and 3-2. phi22 follows from phi11 in the same way.
    store(covariances.phi12, band, phi01 + x(1).times_conjugate(x(0)) - last.times_conjugate(before_last));
    store(&covariances.phi11[band], phi11);
    store(&covariances.phi22[band], phi11 + x(0).energy() - before_last.energy());
  }
}

void zaacd_apply_lpc(int count, const Predictors& predictors, int source, int target, int width,
                     QmfSlot* slots) {
  if (width < 4) return portable::zaacd_apply_lpc(count, predictors, source, target, width, slots);
  for (int done = 0; done < width; done += 4) {
    // A width of 6 gives offsets 0 and 2, so two bands are computed twice. Both passes agree as
    // long as the target bands do not overlap the source bands.
    const int offset = std::min(done, width - 4);  // the last four may overlap those before
    const int band = source + offset;
    const Samples4 last_weight = load(predictors.last, band);
    const Samples4 before_last_weight = load(predictors.before_last, band);
    Samples4 before_last = load(slots[-2], band);
    Samples4 last = load(slots[-1], band);
    for (int n = 0; n < count; ++n) {
      const Samples4 current = load(slots[n], band);
      store(slots[n], target + offset,
            current + ((last * last_weight + before_last * before_last_weight) << 4));
      before_last = last;
      last = current;
    }
  }
}

int zaacd_gen_qmf_matrix(int first, int phase, int noise_index, int count, const Levels& levels,
                         QmfSlot& slot) {
  const Complex<int32_t> direction = sinusoid_direction(phase, first);
  // Lane 0 takes the sign of band `first`, whether even or odd. Steps of four bands keep the
  // pattern valid for the whole loop.
  const int32x4_t alternating = vmulq_n_s32(int32x4_t{1, -1, 1, -1}, direction.im);
  const int whole = count & ~3;
  for (int i = 0; i < whole; i += 4) {
    const int band = first + i;
    const Samples4 x = load(slot, band);
    const Lanes gains = load(&levels.gain[band]);
    const Samples4 noise = load(zaacd_tbl_noise, noise_index + i) * load(&levels.noise[band]) >> noise_shift;
    const Samples4 y = Samples4{amplified(x.re, gains), amplified(x.im, gains)} + noise;
    const int32x4_t sinusoids = vld1q_s32(&levels.sinusoid[band]);
    store(slot, band,
          {vmlaq_n_s32(y.re.value, sinusoids, direction.re), vmlaq_s32(y.im.value, sinusoids, alternating)});
  }
  // Handles the last zero to three bands. The call is needed even for none, since it also wraps
  // the noise index.
  return portable::zaacd_gen_qmf_matrix(first + whole, phase, noise_index + whole, count - whole, levels,
                                        slot);
}

}  // namespace vemo::aac::sbr::neon
