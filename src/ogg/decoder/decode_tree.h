// The Huffman tree of a codebook (Vorbis I, section 3.2.1), packed into the narrowest units that can hold it.
#pragma once

#include <cstdint>
#include <span>

#include "common/bytes.h"
#include "common/memory.h"

namespace vemo::vorbis {

inline constexpr int max_code_length = 32;

// Where a bit leads.
struct Branch {
  bool is_leaf;
  uint32_t value;  // of the leaf, or the next node

  // The root is nobody's child.
  bool is_missing() const { return !is_leaf && value == 0; }
};

// A node is two units, one for each bit. A unit with its top bit set is a leaf; any other names the next
// node. Where a leaf needs two units, the low halves of a node's leaves follow the node, and nodes go by the
// position of their first unit instead of by number.
class DecodeTree {
 public:
  static constexpr uint32_t root = 0;

  // `lengths` has the code length of each entry, or 0 for an unused one. `leaves` has the value of each used
  // entry, which leaves the top bit of `leaf_bytes` bytes free. Gives a ZVORBISD_ result.
  int build(Bytes lengths, std::span<const uint32_t> leaves, int leaf_bytes);

  Branch follow(uint32_t node, uint32_t bit) const {
    const uint32_t first = split_leaves_ ? node : 2 * node;
    const uint32_t word = unit(first + bit);
    if (word < leaf_flag_) return {false, word};
    if (!split_leaves_) return {true, word - leaf_flag_};
    const uint32_t low = unit(first + 2 + (bit && unit(first) >= leaf_flag_));
    return {true, (word - leaf_flag_) << 8 * unit_bytes_ | low};
  }

 private:
  uint32_t unit(uint32_t index) const { return load_le<uint32_t>(&units_[index * unit_bytes_]) & unit_mask_; }
  void set_unit(uint32_t index, uint32_t value);
  size_t choose_units(size_t nodes, size_t leaves, int leaf_bytes);
  void pack_whole_leaves(std::span<const uint32_t> words);
  void pack_split_leaves(std::span<uint32_t> words, uint32_t end);

  AlignedBuffer<uint8_t> units_;  // padded for a 32-bit load of the last one
  int unit_bytes_ = 0;
  uint32_t unit_mask_ = 0;
  uint32_t leaf_flag_ = 0;
  bool split_leaves_ = false;
};

}  // namespace vemo::vorbis
