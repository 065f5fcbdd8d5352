/*
 * Converts between time samples and QMF slots, one slot per step. Both directions keep past values
 * in a delay line, which has to advance once per slot before it is filled and windowed, and both
 * share the same 32-point transform.
 */
#include "aac/sbr/qmf.h"

namespace vemo::aac::sbr {
namespace {

constexpr int analysis_shift = 6;

void zaacd_sbr_fft32(Points& points) {
  kernel::zaacd_input_bit_reversal(points);
  kernel::zaacd_rad_8_pass(points);
  kernel::zaacd_rad_4_pass(points);
}

}  // namespace

VEMO_CLONED void zaacd_a_fb(AnalysisLine& line, int bands, const int32_t* __restrict samples,
                            QmfMatrix& matrix) {
  for (int slot = 0; slot < frame_slots; ++slot, samples += core_bands) {
    int32_t* delay = line.advance();
    for (int n = 0; n < core_bands; ++n) {
      // Clamping to 26 bits leaves room for the shift by 6 below. Samples go in backwards, so the
      // newest comes first.
      const int32_t sample = saturate_bits<32 - analysis_shift>(samples[core_bands - 1 - n]);
      delay[n] = delay[analysis_taps + n] = sample << analysis_shift;
    }
    Points points;
    kernel::zaacd_win_an(analysis_window.data(), delay, points);
    kernel::zaacd_pre_mul(points);
    zaacd_sbr_fft32(points);
    kernel::zaacd_post_mul(bands, points, matrix[carried_slots + slot]);
  }
}

VEMO_CLONED void zaacd_s_fb(SynthesisLine& line, int first, int end, int bands, const QmfMatrix& matrix,
                            int32_t*& output) {
  // Cleared once: the copies touch just the lowest `bands`, so the bands above stay zero for all
  // slots.
  QmfSlot kept{};
  for (int slot = first; slot < end; ++slot) {
    kept.copy(0, matrix[output_offset + slot], 0, bands);
    Points cosine;
    Points sine;
    kernel::zaacd_pre_tw_stg(kept, cosine, sine);
    zaacd_sbr_fft32(cosine);
    zaacd_sbr_fft32(sine);
    int32_t* delay = line.advance();
    kernel::zaacd_post_tw_stg(cosine, sine, delay);
    output = kernel::zaacd_win_syn(zaacd_tbl_sbr_qmf_coef.data(), delay, output);
  }
}

}  // namespace vemo::aac::sbr
