// The subframes of versions 1 and 2.
#pragma once

#include "wma/subframe_decoder.h"

namespace vemo::wma::standard {

// audio.stream and audio.transform are set up.
Status create_decoder(zwmad_audio_obj& audio, Owned<SubframeDecoder>& decoder);

}  // namespace vemo::wma::standard
