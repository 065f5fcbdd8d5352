#pragma once

#include "aac/bsac/frame_state.h"

namespace vemo::aac::bsac {

// Decodes what comes before a layer's lines: the top planes of its coding bands, and the stereo mode, noise
// flags and scale factors of its bands. False when a symbol fails.
bool zaacd_bsac_side_info(FrameState& frame, const Layer& layer, bool is_base);

}  // namespace vemo::aac::bsac
