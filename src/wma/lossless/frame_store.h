// The sample store of lossless streams.
#pragma once

#include "wma/audio.h"

namespace vemo::wma::lossless {

// Installs it as audio.store. It holds one frame of each channel, and `coef` points at the subframe's place
// in that frame.
Status create_frame_store(zwmad_audio_obj& audio);

}  // namespace vemo::wma::lossless
