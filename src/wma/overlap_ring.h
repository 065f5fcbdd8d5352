// The sample store of the transform codings.
#pragma once

#include "wma/audio.h"

namespace vemo::wma {

// Installs it as audio.store.
Status create_overlap_ring(zwmad_audio_obj& audio);

// How many samples to drop after a discontinuity, counted from half a frame before the first frame's start.
// Asked when the first subframe has been decoded.
int start_skip(const zwmad_audio_obj& audio);

}  // namespace vemo::wma
