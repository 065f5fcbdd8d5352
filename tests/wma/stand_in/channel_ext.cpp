#include "wma/stand_in/tables.h"

namespace vemo::test {

wma::channel_ext::Codes stand_in_channel_ext_codes() { return {}; }

}  // namespace vemo::test
