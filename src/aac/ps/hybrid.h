// The hybrid filter bank, which splits the lowest QMF bands further (ISO/IEC 14496-3, 8.6.4.3).
#pragma once

#include "aac/ps/kernels.h"

namespace vemo::aac::ps {

using HybridInputs = std::array<HybridInput, max_split_bands>;

// Fills the sub-bands of a frame. The filters read six slots ahead, which makes up for their delay.
void hybrid_analysis(const Layout& layout, const QmfMatrix& matrix, HybridInputs& inputs,
                     SubbandSlot* subbands);

void zaacd_ps_hybrid_synthesis(const Layout& layout, const SubbandSlot* subbands, QmfMatrix& matrix);

}  // namespace vemo::aac::ps
