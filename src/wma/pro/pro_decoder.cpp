#include "wma/pro/pro_decoder.h"

namespace vemo::wma::pro {

Status create_decoder(zwmad_audio_obj&, const TableSet*, Owned<SubframeDecoder>&) {
  return Status::unsupported;
}

}  // namespace vemo::wma::pro
