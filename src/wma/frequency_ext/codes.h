// The codes of frequency extension whose figures come with the table set.
#pragma once

#include "wma/huffman_tree.h"

namespace vemo::wma::frequency_ext {

struct Codes {};

}  // namespace vemo::wma::frequency_ext
