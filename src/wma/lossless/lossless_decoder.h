// The subframes of lossless streams.
#pragma once

#include "wma/subframe_decoder.h"

namespace vemo::wma::lossless {

// audio.stream and audio.store are set up. The decoder leaves finished samples at `coef`.
Status create_decoder(zwmad_audio_obj& audio, Owned<SubframeDecoder>& decoder);

}  // namespace vemo::wma::lossless
