/*
 * Holds the kernels without NEON, which also finish the narrow widths of the NEON ones. The
 * covariance kernel works on blocks of lanes, and the other two are plain loops over bands.
 * Samples are scaled up before covariances are summed, whereas filtering and adjustment keep the
 * scale of the QMF samples.
 */
#include "aac/sbr/hf_kernels.h"
#include "aac/sbr/lane_rows.h"

namespace vemo::aac::sbr::portable {

// Eight neighbouring bands side by side, each with its own scale.
void zaacd_cov_matrix(int bands, const QmfMatrix& matrix, Covariances& covariances) {
  constexpr int slots = std::tuple_size_v<QmfMatrix>;
  with_lanes([&]<Lanes L>(L) {
    in_blocks(0, bands, [&]<int Width>(int band) {
      L used_bits = L::all(0);
      for (const QmfSlot& slot : matrix) {
        // Folding negative values, such as -5 to 4, lets a bitwise OR stand in for the maximum:
        // its top bit is that of the largest magnitude. One shift then serves all slots of a band,
        // so its covariances stay comparable.
        const Complex8<L> x = load<L, Width>(slot, band);
        used_bits = used_bits | (x.re ^ (x.re >> 31)) | (x.im ^ (x.im >> 31));
      }
      std::array<int32_t, lane_count> shifts;
      used_bits.store(shifts.data());
      for (int32_t& shift : shifts) shift = std::max(headroom(shift) - covariance_headroom, 0);
      const L shift = L::load(shifts.data());
      const auto x = [&](int n) {
        const Complex8<L> z = load<L, Width>(matrix[n], band);
        return Complex8<L>{z.re << shift, z.im << shift};
      };

      const Complex8<L> first = x(0);
      const Complex8<L> second = x(1);
      Complex8<L> before_last = first;
      Complex8<L> last = second;
      Complex8<L> phi01 = {L::all(0), L::all(0)};
      Complex8<L> phi02 = phi01;
      L phi11 = L::all(0);
      // Starts at 2 because a term reaches two slots back. The first two slots thus serve as
      // history, and they also supply the corrections for phi12 and phi22 after the loop.
      for (int n = 2; n < slots; ++n) {
        const Complex8<L> next = x(n);
        phi01 = phi01 + times_conjugate(next, last);
        phi02 = phi02 + times_conjugate(next, before_last);
        phi11 = phi11 + energy(last);
        before_last = last;
        last = next;
      }
      store<Width>(phi01, covariances.phi01, band);
      store<Width>(phi02, covariances.phi02, band);
      store<Width>(phi01 + times_conjugate(second, first) - times_conjugate(last, before_last),
                   covariances.phi12, band);
      phi11.template store<Width>(&covariances.phi11[band]);
      (phi11 + energy(first) - energy(before_last)).template store<Width>(&covariances.phi22[band]);
    });
  });
}

VEMO_CLONED void zaacd_apply_lpc(int count, const Predictors& predictors, int source, int target, int width,
                                 QmfSlot* slots) {
  for (QmfSlot* slot = slots; slot < slots + count; ++slot) {
    Row<core_bands> filtered;
    for (int band = source; band < source + width; ++band) {
      // The high word of a product with a Q28 weight is 4 bits too low, which the shift below
      // restores: a weight of 1 << 28 yields the sample without its lowest four bits.
      const Sample prediction =
          slot[-1][band] * predictors.last[band] + slot[-2][band] * predictors.before_last[band];
      filtered.set(band, slot[0][band] + (prediction << 4));
    }
    // Written after the whole row is filtered. Later slots read back the source bands, so the
    // targets must lie outside them to keep the filter free of feedback.
    slot->copy(target, filtered, source, width);
  }
}

VEMO_CLONED int zaacd_gen_qmf_matrix(int first, int phase, int noise_index, int count, const Levels& levels,
                                     QmfSlot& __restrict slot) {
  const Complex<int32_t> even = sinusoid_direction(phase, 0);
  for (int band = first; band < first + count; ++band) {
    const Sample scaled = {mul_shift<Levels::gain_fraction_bits>(slot.re[band], levels.gain[band]),
                           mul_shift<Levels::gain_fraction_bits>(slot.im[band], levels.gain[band])};
    // The noise follows the distance from `first`, not the band number: from index 10, bands 40 to
    // 47 take entries 10 to 17. The index is not wrapped inside a slot, so the table must reach
    // past noise_length.
    const Sample noise =
        zaacd_tbl_noise[noise_index + band - first] * Wrapping(levels.noise[band]) >> noise_shift;
    const Wrapping level = levels.sinusoid[band];
    slot.set(band, scaled + noise + Sample{level * even.re, level * (band & 1 ? -even.im : even.im)});
  }
  return (noise_index + count) % noise_length;
}

}  // namespace vemo::aac::sbr::portable
