#include "wma/stand_in/tables.h"

namespace vemo::test {

wma::frequency_ext::Codes stand_in_frequency_ext_codes() { return {}; }

}  // namespace vemo::test
