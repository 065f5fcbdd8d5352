#pragma once

#include "vemo/asf.h"
#include "vemo/wma.h"

namespace vemo::engine {

// Describes an ASF audio stream to the WMA decoder, asking for 16 bits and at most two channels. Returns
// VEMO_OK, or VEMO_UNSUPPORTED for another format or codec data that are too short.
int convert_initdsc(zwmfd_ctx* demuxer, int index, const zwmfds_aud_info& info, zwmad_initdsc& descriptor);

}  // namespace vemo::engine
