// Makes two channels of one, in the QMF domain (ISO/IEC 14496-3, 8.6.4).
#pragma once

#include "aac/ps/decorrelator.h"
#include "aac/ps/hybrid.h"
#include "aac/ps/matrices.h"

namespace vemo::aac::ps {

struct zaacd_ps_state {
  const Layout* layout = &layout_20;
  Parameters latest{};
  PhaseHistory phases{};
  BandMatrices matrices = mono_matrices;
  HybridInputs hybrid{};
  DecorrelatorState decorrelator{};

  // Within a frame: the mono and the decorrelated signal, which mixing turns into left and right.
  std::array<SubbandSlot, long_delay + frame_slots> left{};
  std::array<SubbandSlot, frame_slots> right{};
};

// `left` brings the mono signal. Only the rows of the output slots are written.
void zaacd_ps(zaacd_ps_state& state, const Header& header, const zaacd_ps_frame& frame, QmfMatrix& left,
              QmfMatrix& right);

}  // namespace vemo::aac::ps
