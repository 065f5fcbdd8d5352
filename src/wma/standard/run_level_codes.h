// The six codes for runs of zero coefficients and the levels that end them.
#pragma once

#include <cstdint>

namespace vemo::wma::standard {

inline constexpr int escape_symbol = 0;
inline constexpr int end_of_block_symbol = 1;
inline constexpr int first_pair_symbol = 2;

inline constexpr int shortcut_bits = 11;

// What the next shortcut_bits tell. Nearly always that is a whole pair. Otherwise `length` is 0, and the walk
// through the tree goes on at the block `run`, with `level` bits used.
struct Shortcut {
  uint16_t run;
  uint8_t level;
  uint8_t length;  // of the codeword and the sign behind it
};

struct RunLevelCode {
  const Shortcut* shortcuts;
  const uint16_t* huff_tbl;
  const uint16_t* run_tbl;  // this and the next by symbol, from first_pair_symbol on
  const uint16_t* level_tbl;
};

// The side channel of a mid/side subframe has codes of its own.
const RunLevelCode& run_level_code(int table_set, bool is_side);

}  // namespace vemo::wma::standard
