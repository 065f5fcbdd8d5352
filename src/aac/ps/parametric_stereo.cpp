/*
 * Makes a stereo frame from a mono one. The mono QMF signal is split into sub-bands, a
 * decorrelated companion is derived from it, and both are mixed in place, envelope by envelope,
 * before each channel is synthesised back into QMF rows. The state carries delays, parameters and
 * matrices from frame to frame, so frames must come in order.
 */
#include "aac/ps/parametric_stereo.h"

#include <memory>

#include "aac/sbr/scaled.h"

namespace vemo::aac::ps {
namespace {

// Signal history is indexed by sub-band, and the two layouts number these differently, so it is
// cleared. The matrices are converted instead, so that the next envelope still starts from the mix
// last reached.
void switch_layout(zaacd_ps_state& state, const Layout& layout) {
  state.layout = &layout;
  std::construct_at(&state.decorrelator);
  std::fill_n(state.left.begin(), long_delay, SubbandSlot{});
  (layout.bands == max_bands ? zaacd_ps_map_h20to34 : zaacd_ps_map_h34to20)(state.matrices);
}

// Mixes `slots` slots, through which the matrices move evenly from `from` to `to`.
void mix_envelope(const Layout& layout, const BandMatrices& from, const BandMatrices& to, int slots,
                  SubbandSlot* left, SubbandSlot* right) {
  // 1 / slots in Q31: for 4 slots about 2^28, doubled to 2^29. For a single slot the result would
  // be 2^31, which does not fit, so the largest value stands in.
  const Wrapping reciprocal =
      slots == 1 ? INT32_MAX : 2 * (sbr::Scaled(1, 0) / sbr::Scaled(slots, 0)).fixed(30);
  const int subbands = padded(layout.subbands());
  SubbandMatrices start;
  SubbandMatrices step;
  int complex_subbands = 0;
  for (int i = 0; i < subbands; ++i) {
    for (int h = 0; h < coefficient_count; ++h) {
      Sample first = from[layout.band_of[i]][h];
      Sample last = to[layout.band_of[i]][h];
      // Finds the end of the sub-bands with an imaginary part at either end of the envelope. The
      // kernel gets this bound apart from the full count; it is 0 when all matrices are real.
      if (first.im.value != 0 || last.im.value != 0) complex_subbands = i + 1;
      if (layout.is_mirrored[i]) {
        first.im = -first.im;
        last.im = -last.im;
      }
      start[h].set(i, first);
      step[h].set(i, (last - first) * reciprocal << 1);
    }
  }
  kernel::zaacd_gen_stereo(slots, padded(complex_subbands), subbands, start, step, left, right);
}

}  // namespace

void zaacd_ps(zaacd_ps_state& state, const Header& header, const zaacd_ps_frame& frame, QmfMatrix& left,
              QmfMatrix& right) {
  const Layout& layout = header.has_34_bands ? layout_34 : layout_20;
  if (&layout != state.layout) switch_layout(state, layout);
  // The slots before this pointer hold the past of the mono signal, so a change of layout has to
  // clear them before the decorrelator runs.
  SubbandSlot* left_subbands = &state.left[long_delay];
  SubbandSlot* right_subbands = state.right.data();
  hybrid_analysis(layout, left, state.hybrid, left_subbands);
  decorrelate(layout, state.decorrelator, left_subbands, right_subbands);

  const Envelopes envelopes = resolve_envelopes(header, frame, state.latest);
  for (int i = 0, start = 0; i < envelopes.count; start = envelopes.ends[i++]) {
    // Called once per envelope and in order, because each call moves the phase history on.
    const BandMatrices matrices = envelope_matrices(layout, header, envelopes.parameters[i], state.phases);
    mix_envelope(layout, state.matrices, matrices, envelopes.ends[i] - start, left_subbands + start,
                 right_subbands + start);
    // The next envelope, perhaps in the next frame, starts from here, which keeps the mix free of
    // jumps at borders.
    state.matrices = matrices;
  }
  zaacd_ps_hybrid_synthesis(layout, left_subbands, left);
  zaacd_ps_hybrid_synthesis(layout, right_subbands, right);
}

}  // namespace vemo::aac::ps
