// The Huffman codes of layer III (ISO/IEC 11172-3, Table B.7), as lookup trees.
#pragma once

#include <array>
#include <cstdint>

#include "common/huffman.h"

namespace vemo::mpegaudio {

// The magnitudes of two lines, packed into a tree's symbol with what follows from them.
struct PairSymbol {
  static constexpr uint32_t escape = 15;  // a magnitude that the table's `linbits` add to
  static constexpr uint32_t has_escape = 1 << 9;

  static constexpr uint32_t pack(uint32_t x, uint32_t y) {
    const uint32_t signs = (x != 0) + (y != 0);
    return signs << 10 | (x == escape || y == escape ? has_escape : 0) | (x != 0) << 8 | y << 4 | x;
  }

  uint32_t x() const { return bits & 15; }
  uint32_t y() const { return bits >> 4 & 15; }
  uint32_t x_sign_bits() const { return bits >> 8 & 1; }
  uint32_t sign_bits() const { return bits >> 10; }

  uint32_t bits;
};

struct PairTable {
  static constexpr int root_bits = 9;

  const HuffmanEntry* tree;  // null when all lines are 0 and take no bits
  int linbits;
};

// By table_select.
extern const std::array<PairTable, 32> pair_tables;

// By count1table_select. A symbol has one bit for each of four lines, the first in bit 3.
inline constexpr int quadruple_root_bits = 6;
extern const std::array<const HuffmanEntry*, 2> quadruple_trees;

}  // namespace vemo::mpegaudio
