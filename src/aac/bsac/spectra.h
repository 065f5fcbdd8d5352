// The bit-sliced lines. A pass goes through them plane by plane from the top, and stops when the budget is
// spent; each line knows its next plane, so a later pass takes it up from there.
#pragma once

#include <span>

#include "aac/bsac/frame_state.h"

namespace vemo::aac::bsac {

// The lines of one layer, down to `lowest_plane`. Two channels take turns line by line.
void zaacd_bsac_spectra_mono(FrameState& frame, const Layer& layer, int lowest_plane);
void zaacd_bsac_spectra_stereo(FrameState& frame, const Layer& layer, int lowest_plane);

// All that is left of the lines of these layers.
void zaacd_bsac_spectra_rest(FrameState& frame, std::span<const Layer> earlier);

}  // namespace vemo::aac::bsac
