// The Huffman codes of layer III (ISO/IEC 11172-3, Table B.7), as lookup trees.
#pragma once

#include <array>
#include <cstdint>

#include "common/huffman.h"

namespace vemo::mpegaudio {

// A symbol is the magnitudes of two lines, x in its upper four bits and y in the lower four.
struct PairTable {
  static constexpr int root_bits = 5;
  static constexpr uint32_t escape = 15;  // a magnitude that `linbits` more bits add to

  const HuffmanEntry* tree;  // null when all lines are 0 and take no bits
  int linbits;
};

// By table_select.
extern const std::array<PairTable, 32> pair_tables;

// By count1table_select. A symbol has one bit for each of four lines, the first in bit 3.
inline constexpr int quadruple_root_bits = 6;
extern const std::array<const HuffmanEntry*, 2> quadruple_trees;

}  // namespace vemo::mpegaudio
