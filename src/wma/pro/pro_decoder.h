// The subframes of Pro streams.
#pragma once

#include "wma/subframe_decoder.h"

namespace vemo::wma::pro {

// The codes of the optional tools.
struct TableSet;

// audio.stream and audio.transform are set up; null `tables` are the library's own. The decoder leaves the
// DCT-IV of each channel at `coef`, with coef_frac_bits. For channel extension it changes
// audio.decoded_layout and installs an audio.store of its own; otherwise the overlap ring is installed
// afterwards.
Status create_decoder(zwmad_audio_obj& audio, const TableSet* tables, Owned<SubframeDecoder>& decoder);

}  // namespace vemo::wma::pro
