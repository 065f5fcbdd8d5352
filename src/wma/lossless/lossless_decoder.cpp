#include "wma/lossless/lossless_decoder.h"

namespace vemo::wma::lossless {

Status create_decoder(zwmad_audio_obj&, Owned<SubframeDecoder>&) { return Status::unsupported; }

}  // namespace vemo::wma::lossless
