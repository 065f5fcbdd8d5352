/*
 * Turns the mono signal into a second one and lowers it where the power of a band jumps.
 * decorrelate measures the power by band and slot, and detect_transients replaces it in place with
 * gains. The low sub-bands then pass through the all-pass links, the others are only delayed, and
 * the gains come last. Detectors, link rings and the slots in front of `mono` carry over, so
 * frames must come in order.
 */
#include "aac/ps/decorrelator.h"

namespace vemo::aac::ps {
namespace {

constexpr int all_pass_delay = 2;
constexpr int short_delay = 1;
constexpr int32_t peak_decay = 1644818582;  // 0.76593, Q31
constexpr int gain_fraction_bits = 14;

// The gain that keeps the echo of a transient down.
int32_t next_gain(TransientDetector& detector, int32_t power) {
  auto& [peak, smoothed_power, smoothed_excess] = detector;
  peak = std::max(power, mul_shift<31>(peak, peak_decay));
  smoothed_excess += (peak - power - smoothed_excess) >> 2;
  smoothed_power += (power - smoothed_power) >> 2;
  const auto level = static_cast<uint32_t>(smoothed_power);
  const uint32_t impact = static_cast<uint32_t>(smoothed_excess) + (smoothed_excess >> 1);
  if (impact <= level) return 1 << gain_fraction_bits;
  // Leaves at most 18 bits of the impact, so that the smaller level still fits 32 bits once
  // shifted left by 14. With level 1000 and impact 4000 the shift is 0 and the gain is 16384000 /
  // 4000 = 4096, or 0.25.
  const int shift = std::max(gain_fraction_bits - std::countl_zero(impact), 0);
  return static_cast<int32_t>((level >> shift << gain_fraction_bits) / (impact >> shift));
}

// Replaces each power with its gain, scaled so that a product also undoes decorrelator_shift.
void detect_transients(int bands, DecorrelatorState& state, BandPowers& values) {
  for (int band = 0; band < bands; ++band) {
    TransientDetector detector = state.detectors[band];
    for (int32_t& value : values[band])
      value = next_gain(detector, value) << (32 - decorrelator_shift - gain_fraction_bits);
    state.detectors[band] = detector;
  }
}

void delay(int first, int end, const SubbandSlot& __restrict input, SubbandSlot& __restrict output) {
  for (int i = first; i < end; ++i) output.set(i, input[i] << decorrelator_shift);
}

}  // namespace

VEMO_CLONED void decorrelate(const Layout& layout, DecorrelatorState& state, SubbandSlot* mono,
                             SubbandSlot* output) {
  const int subbands = padded(layout.subbands());
  BandPowers gains{};
  kernel::zaacd_calc_pow(subbands, layout.band_of.data(), mono, gains);
  detect_transients(layout.bands, state, gains);

  const int all_pass_end = layout.subband_of(all_pass_qmf_bands);
  const int long_delay_end = layout.subband_of(long_delay_qmf_bands);
  kernel::zaacd_decor_sum(padded(all_pass_end), layout.all_pass, state.links, mono - all_pass_delay, output);
  for (int slot = 0; slot < frame_slots; ++slot) {
    SubbandSlot& row = output[slot];
    // The kernel above takes a padded count and may write past all_pass_end, so the delays must
    // follow it to replace those sub-bands.
    delay(all_pass_end, long_delay_end, mono[slot - long_delay], row);
    delay(long_delay_end, subbands, mono[slot - short_delay], row);
  }
  kernel::apply_gains(subbands, layout.band_of.data(), gains, output);
  static_assert(frame_slots >= 2 * long_delay);
  // This comes last because the filter and the delays still read the old slots.
  std::copy_n(mono + frame_slots - long_delay, long_delay, mono - long_delay);
}

}  // namespace vemo::aac::ps
