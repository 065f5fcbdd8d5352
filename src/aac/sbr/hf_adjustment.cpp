/*
 * Brings the generated high bands of a frame to their envelopes, in place. For each envelope
 * zaacd_hf_adj has the levels calculated from the samples still unadjusted in its slots, and
 * apply_levels then changes those slots one by one. AdjusterState keeps the smoothing rings, the
 * noise and sinusoid phases and the last sinusoids across envelopes and frames, so calls must
 * follow the order of the signal. The channel must have an element.
 */
#include "aac/sbr/hf_adjustment.h"

#include "aac/sbr/gains.h"

namespace vemo::aac::sbr {
namespace {

// h_smooth, from the current slot back. Q31.
constexpr int32_t smoothing_filter[smoothing_taps] = {715827883, 647472402, 468515432, 247312451, 68355480};

// The filter's weights add up to 2^31, so steady levels pass unchanged but for rounding. The
// newest entry, at `position`, must already be in the ring.
VEMO_CLONED void smooth(const LevelHistory& history, int position, int first, int end,
                        int32_t* __restrict levels) {
  std::fill(levels + first, levels + end, 0);
  for (int age = 0; age < smoothing_taps; ++age) {
    const auto& past = history[(position + smoothing_taps - age) % smoothing_taps];
    for (int k = first; k < end; ++k) levels[k] += 2 * mul_high(past[k], smoothing_filter[age]);
  }
}

// Filling the rings with the new levels keeps those from before a reset out of the smoothing.
void restart(AdjusterState& state, const Levels& levels) {
  state.gains.fill(levels.gain);
  state.noise_levels.fill(levels.noise);
  state.noise_index = 1;
}

void apply_levels(const Element& element, const Levels& levels, bool is_transient, AdjusterState& state,
                  std::span<QmfSlot> slots) {
  const int first = element.tables.high.first();
  const int end = element.tables.high.end();
  const bool smooths = element.header.smooths && !is_transient;
  Levels applied = levels;
  for (int age = 0; QmfSlot & slot : slots) {
    // Once the rings hold nothing but this envelope, the levels are steady.
    if (age < smoothing_taps) {
      // Stored even when smoothing is off, since a later envelope may smooth over these slots.
      state.gains[state.position] = levels.gain;
      state.noise_levels[state.position] = levels.noise;
      if (smooths) {
        smooth(state.gains, state.position, first, end, applied.gain.data());
        smooth(state.noise_levels, state.position, first, end, applied.noise.data());
      }
      // Smoothing rebuilds the noise from the ring, so it must be cleared again each time. Without
      // smoothing once is enough.
      if (smooths || age == 0) {
        for (int k = first; k < end; ++k)
          applied.noise[k] = is_transient || levels.sinusoid[k] ? 0 : applied.noise[k];
      }
    }
    state.noise_index =
        kernel::zaacd_gen_qmf_matrix(first, state.phase, state.noise_index, end - first, applied, slot);
    state.phase = (state.phase + 1) & 3;
    state.position = (state.position + 1) % smoothing_taps;
    ++age;
  }
}

}  // namespace

void zaacd_hf_adj(const ChannelData& data, AdjusterState& state, QmfMatrix& matrix) {
  const Grid& grid = data.grid;
  // A new sinusoid starts at the transient.
  SinusoidFlags continued;
  for (size_t i = 0; i < continued.size(); ++i) continued[i] = data.sinusoids[i] && state.sinusoids[i];

  for (int i = 0; i < grid.envelope_count; ++i) {
    // The second case is a transient that the previous frame placed on its closing border.
    const bool is_transient = i == grid.transient || (i == 0 && state.ended_at_transient);
    // Without a transient the index is -1, so all envelopes use the frame's own flags.
    const Levels levels =
        calculate_levels(data, i, i >= grid.transient ? data.sinusoids : continued, is_transient, matrix);
    if (i == 0 && data.is_reset) restart(state, levels);
    apply_levels(
        *data.element, levels, is_transient, state,
        std::span(matrix).subspan(output_offset + grid.borders[i], grid.borders[i + 1] - grid.borders[i]));
  }
  state.sinusoids = data.sinusoids;
  state.ended_at_transient = grid.transient == grid.envelope_count;
}

}  // namespace vemo::aac::sbr
