// The codes of base-plus whose figures come with the table set.
#pragma once

#include <array>
#include <cstdint>

#include "wma/huffman_tree.h"

namespace vemo::wma::base_plus {

// Symbol 0 is the escape and symbol 1 the end; symbol s from 2 on stands for entry s - 2 of the two lists.
struct RunLevelCode {
  const uint8_t* runs;
  const uint8_t* levels;
  Tree tree;
};

struct Codes {
  // Of the scale factors, with 55, 56, 37 and 38 pairs.
  std::array<RunLevelCode, 4> zwmadp_tbl_g_rg_dec_run_level_tables;
};

}  // namespace vemo::wma::base_plus
