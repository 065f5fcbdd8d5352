#include "ogg/decoder/decode_tree.h"

#include <array>
#include <cstring>

#include "common/fixed_point.h"
#include "ogg/decoder/bit_reader.h"
#include "vemo/vorbis.h"

namespace vemo::vorbis {
namespace {

// A tree is first built with a 32-bit word for each branch.
constexpr uint32_t leaf_word = 1U << 31;

// Gives each entry in turn the lowest free codeword of its length. That leaves at most one open branch at
// each depth, and the deeper of two is the lower. Returns the number of nodes, or 0 when the codewords run
// out.
size_t zvorbisd_book_make_words(Bytes lengths, std::span<const uint32_t> leaves, std::span<uint32_t> words) {
  if (leaves.size() == 1) words[0] = words[1] = leaf_word | leaves[0];
  if (leaves.size() <= 1) return 1;

  uint32_t above_root = 0;
  std::array<uint32_t*, max_code_length + 1> open_branch{&above_root};
  uint32_t nodes = 0;
  const uint32_t* leaf = leaves.data();
  for (const int length : lengths) {
    if (length == 0) continue;
    int depth = length;
    while (depth >= 0 && !open_branch[depth]) --depth;
    if (depth < 0) return 0;
    uint32_t* branch = std::exchange(open_branch[depth], nullptr);
    while (depth < length) {
      *branch = nodes;
      branch = &words[2 * nodes++];
      open_branch[++depth] = branch + 1;
    }
    *branch = leaf_word | *leaf++;
  }
  return nodes;
}

// Half a leaf where such a unit can still address a complete tree.
int zvorbisd_book_node_bytes(size_t used_entries, int leaf_bytes) {
  if (used_entries < 2) return 4;
  const int whole = leaf_bytes == 3 ? 4 : leaf_bytes;
  return 4 * whole > bit_length(3 * used_entries - 6) ? std::max(whole / 2, 1) : whole;
}

}  // namespace

int DecodeTree::build(Bytes lengths, std::span<const uint32_t> leaves, int leaf_bytes) {
  // Each node adds one branch, and every branch ends in a leaf or stays open.
  AlignedBuffer<uint32_t> words;
  if (!words.allocate(2 * (leaves.size() + max_code_length))) return ZVORBISD_NO_MEMORY;
  const size_t nodes = zvorbisd_book_make_words(lengths, leaves, words.span());
  if (nodes == 0) return ZVORBISD_BAD_HEADER;

  const size_t units = choose_units(nodes, leaves.size(), leaf_bytes);
  if (!units_.allocate(units * unit_bytes_ + sizeof(uint32_t))) return ZVORBISD_NO_MEMORY;
  if (split_leaves_) {
    pack_split_leaves(words.span().first(2 * nodes), units);
  } else {
    pack_whole_leaves(words.span().first(2 * nodes));
  }
  return ZVORBISD_OK;
}

// Returns how many the tree takes.
size_t DecodeTree::choose_units(size_t nodes, size_t leaves, int leaf_bytes) {
  for (unit_bytes_ = zvorbisd_book_node_bytes(leaves, leaf_bytes);; unit_bytes_ *= 2) {
    unit_mask_ = low_mask(8 * unit_bytes_);
    leaf_flag_ = unit_mask_ / 2 + 1;
    split_leaves_ = leaf_bytes > unit_bytes_;
    const size_t units = 2 * nodes + (split_leaves_ ? leaves : 0);
    if ((split_leaves_ ? units : nodes) <= leaf_flag_) return units;
  }
}

void DecodeTree::set_unit(uint32_t index, uint32_t value) {
  std::memcpy(&units_[index * unit_bytes_], &value, unit_bytes_);
}

void DecodeTree::pack_whole_leaves(std::span<const uint32_t> words) {
  uint32_t index = 0;
  for (const uint32_t word : words) {
    set_unit(index++, word & leaf_word ? word - leaf_word + leaf_flag_ : word);
  }
}

// From the last node to the first, as children come after their parents. A node that is done leaves its
// position in its first word.
void DecodeTree::pack_split_leaves(std::span<uint32_t> words, uint32_t end) {
  for (size_t node = words.size() / 2; node-- > 0;) {
    const std::span<uint32_t> branches = words.subspan(2 * node, 2);
    const uint32_t position = end - 2 - branches[0] / leaf_word - branches[1] / leaf_word;
    uint32_t index = position;
    uint32_t low_index = position + 2;
    for (const uint32_t word : branches) {
      if (word & leaf_word) {
        set_unit(index++, (word - leaf_word) >> 8 * unit_bytes_ | leaf_flag_);
        set_unit(low_index++, word);
      } else {
        set_unit(index++, word ? words[2 * word] : 0);
      }
    }
    end = branches[0] = position;
  }
}

}  // namespace vemo::vorbis
