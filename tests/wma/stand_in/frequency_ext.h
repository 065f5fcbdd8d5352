// The made-up codes of frequency extension, for writing with.
#pragma once

#include "wma/stand_in/code.h"

namespace vemo::test {

struct FexCodes {
  PrefixCode sc1_delta{98, 3, 13};
  PrefixCode sc1_set{33, 3, 10};
  PrefixCode sc1_pred{33, 2, 16};
  PrefixCode sc1_tile{33, 1, 15};
  PrefixCode rl_a{63, 2, 16};
  PrefixCode rl_b{57, 2, 17};
  PrefixCode rl_c{110, 2, 16};
  PrefixCode rl_d{30, 1, 12};
  PrefixCode rl_e{33, 2, 9};
  PrefixCode v1_delta{108, 2, 22};
  PrefixCode v1_abs{156, 6, 22};
};
const FexCodes& fex_codes();

}  // namespace vemo::test
