// The 16-bit trees in which all of the decoder's prefix codes are held.
//
// A tree is made of blocks: of four words, indexed by two bits, for the first 16 bits of a codeword, and of
// two words for the last six. A word below 0x8000 is the distance to the next block. Any other is a leaf,
// with the length of its codeword in bits 14 to 10 and its symbol below; the symbols 1020 to 1023 stand for
// the word one to four places behind the leaf.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/huffman.h"
#include "wma/bit_input.h"

namespace vemo::wma {

using Tree = const uint16_t*;

namespace tree {

inline constexpr int max_length = 22;
inline constexpr uint16_t leaf_flag = 0x8000;
inline constexpr int symbol_bits = 10;
inline constexpr int first_indirect = 1020;

constexpr int step_width(int used) { return used < 16 ? 2 : 1; }

// Writes the block that follows `used` bits, and all below it, at words[offset]. Returns the offset after
// them; with null `words` it only measures.
constexpr size_t build_block(std::span<const HuffmanLeaf> leaves, int used, uint16_t* words, size_t offset) {
  const int width = step_width(used);
  const size_t slots = size_t{1} << width;
  const auto slot_of = [&](const HuffmanLeaf& leaf) { return leaf.top_bits << used >> (32 - width); };
  const auto ends_here = [&](const HuffmanLeaf& leaf) { return leaf.length <= used + width; };
  const bool has_large_symbol = std::ranges::any_of(
      leaves, [&](const HuffmanLeaf& leaf) { return ends_here(leaf) && leaf.symbol >= first_indirect; });

  size_t end = offset + (has_large_symbol ? 2 * slots : slots);
  for (size_t first = 0, count = 1; first < leaves.size(); first += count, count = 1) {
    const HuffmanLeaf& leaf = leaves[first];
    const size_t slot = offset + slot_of(leaf);
    if (!ends_here(leaf)) {
      while (first + count < leaves.size() && slot_of(leaves[first + count]) == slot_of(leaf)) ++count;
      if (words) words[slot] = static_cast<uint16_t>(end - slot);
      end = build_block(leaves.subspan(first, count), used + width, words, end);
    } else if (words) {
      const size_t copies = size_t{1} << (used + width - leaf.length);
      const size_t field = leaf.symbol < first_indirect ? leaf.symbol : first_indirect + slots - 1;
      std::fill_n(words + slot, copies, leaf_flag | leaf.length << symbol_bits | field);
      if (leaf.symbol >= first_indirect) std::fill_n(words + slot + slots, copies, leaf.symbol);
    }
  }
  return end;
}

}  // namespace tree

// A code is written down as its codewords in the order of their symbols, each behind a leading 1 that gives
// its length: 0b1001 is the codeword 001. The code must be complete. `room` is for as many leaves. Returns
// the number of words of the tree; with null `words` it only measures.
constexpr size_t build_tree(std::span<const uint32_t> codewords, HuffmanLeaf* room, uint16_t* words) {
  for (size_t i = 0; i < codewords.size(); ++i) {
    const int length = floor_log2(codewords[i]);
    room[i] = {codewords[i] << (32 - length), static_cast<uint16_t>(i), static_cast<uint8_t>(length)};
  }
  std::sort(room, room + codewords.size(),
            [](const HuffmanLeaf& a, const HuffmanLeaf& b) { return a.top_bits < b.top_bits; });
  return tree::build_block({room, codewords.size()}, 0, words, 0);
}

template <const auto& Codewords>
consteval auto make_tree() {
  using Room = std::array<HuffmanLeaf, std::size(Codewords)>;
  std::array<uint16_t, build_tree(Codewords, Room().data(), nullptr)> words{};
  build_tree(Codewords, Room().data(), words.data());
  return words;
}

struct Symbol {
  int value;
  int length;  // of its codeword
};

// The symbol whose codeword is at the top of `word`. A walk may start at the block that follows `used` bits.
VEMO_INLINE constexpr Symbol vld_huffdec(const uint16_t* block, uint32_t word, int used = 0) {
  for (;;) {
    const int width = tree::step_width(used);
    const uint16_t* node = block + (word << used >> (32 - width));
    if (*node & tree::leaf_flag) {
      const int field = *node & low_mask(tree::symbol_bits);
      const int value = field < tree::first_indirect ? field : node[1 + field - tree::first_indirect];
      return {value, (*node ^ tree::leaf_flag) >> tree::symbol_bits};
    }
    block = node + *node;
    used += width;
  }
}

// Reads one symbol, as part of an element.
VEMO_INLINE int zwmad_huff_dec_get(const uint16_t* words, BitInput& bits) {
  static_assert(tree::max_length <= BitInput::max_width);
  const Symbol symbol = vld_huffdec(words, bits.word());
  bits.skip(symbol.length);
  return symbol.value;
}

}  // namespace vemo::wma
