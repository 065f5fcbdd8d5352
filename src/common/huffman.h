// Lookup trees for prefix codes, built from a plain list of codewords, at compile time or at run time.
//
//   constexpr Codeword codes[] = {{0b1, 1}, {0b01, 2}, {0b00, 2}};
//   constexpr auto tree = make_huffman_tree<codes, 6>();
//   const HuffmanEntry entry = huffman_lookup(tree.data(), 6, bits.word());
//   bits.skip(entry.length);
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "common/kernel.h"

namespace vemo {

struct Codeword {
  uint32_t bits;   // right-aligned
  uint8_t length;  // 0 for a symbol that has no codeword
};

// A leaf has the symbol and the length of its whole codeword. A branch has the offset of the next level and
// minus the number of bits that index it. Bit patterns that are no codeword have length 0.
struct HuffmanEntry {
  uint16_t symbol;
  int16_t length;
};

// The leaf for the codeword at the top of `word`.
VEMO_INLINE constexpr HuffmanEntry huffman_lookup(const HuffmanEntry* tree, int root_bits, uint32_t word) {
  HuffmanEntry entry = tree[word >> (32 - root_bits)];
  for (int used = root_bits; entry.length < 0;) {
    const int width = -entry.length;
    entry = tree[entry.symbol + (word << used >> (32 - width))];
    used += width;
  }
  return entry;
}

struct HuffmanLeaf {
  uint32_t top_bits;  // the codeword, left-aligned
  uint16_t symbol;
  uint8_t length;
};

// Builds the level that follows `used` bits, indexed by `width` bits, and all below it, at tree[offset].
// `leaves` are prefix-free and sorted by top_bits. Returns the offset after the last entry; with a null tree
// it only measures.
constexpr size_t build_huffman_level(std::span<const HuffmanLeaf> leaves, int used, int width,
                                     HuffmanEntry* tree, size_t offset) {
  const auto index_of = [&](const HuffmanLeaf& leaf) { return leaf.top_bits << used >> (32 - width); };
  size_t end = offset + (size_t{1} << width);
  for (size_t first = 0; first < leaves.size();) {
    const HuffmanLeaf& leaf = leaves[first];
    const size_t slot = offset + index_of(leaf);
    size_t count = 1;
    if (const int spare_bits = used + width - leaf.length; spare_bits >= 0) {
      if (tree) std::fill_n(tree + slot, size_t{1} << spare_bits, HuffmanEntry{leaf.symbol, leaf.length});
    } else {
      int longest = leaf.length;
      for (; first + count < leaves.size() && index_of(leaves[first + count]) == index_of(leaf); ++count) {
        longest = std::max<int>(longest, leaves[first + count].length);
      }
      const int next_width = std::min(longest - used - width, width);
      if (tree) tree[slot] = {static_cast<uint16_t>(end), static_cast<int16_t>(-next_width)};
      end = build_huffman_level(leaves.subspan(first, count), used + width, next_width, tree, end);
    }
    first += count;
  }
  return end;
}

// The default symbol of a codeword: its index in the list.
struct IndexAsSymbol {
  constexpr uint16_t operator()(size_t index) const { return static_cast<uint16_t>(index); }
};

// Turns `codes` into sorted leaves, in `room` for as many.
template <typename SymbolOf = IndexAsSymbol>
constexpr std::span<const HuffmanLeaf> sort_huffman_leaves(std::span<const Codeword> codes, HuffmanLeaf* room,
                                                           SymbolOf symbol_of = {}) {
  size_t count = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].length == 0) continue;
    room[count++] = {codes[i].bits << (32 - codes[i].length), static_cast<uint16_t>(symbol_of(i)),
                     codes[i].length};
  }
  std::sort(room, room + count,
            [](const HuffmanLeaf& a, const HuffmanLeaf& b) { return a.top_bits < b.top_bits; });
  return {room, count};
}

// The tree of a constant list of codewords. `symbol_of(index)` lets a leaf carry the decoded values, packed.
template <const auto& Codes, int RootBits, typename SymbolOf = IndexAsSymbol>
consteval auto make_huffman_tree(SymbolOf symbol_of = {}) {
  constexpr size_t size = [] {
    std::array<HuffmanLeaf, std::size(Codes)> room{};
    return build_huffman_level(sort_huffman_leaves(Codes, room.data()), 0, RootBits, nullptr, 0);
  }();
  static_assert(size <= UINT16_MAX);
  std::array<HuffmanLeaf, std::size(Codes)> room{};
  std::array<HuffmanEntry, size> tree{};
  build_huffman_level(sort_huffman_leaves(Codes, room.data(), symbol_of), 0, RootBits, tree.data(), 0);
  return tree;
}

}  // namespace vemo
