// Decoding with a codebook, and the shortcuts that make it fast.
#include "ogg/decoder/codebook.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "ogg/decoder/formats.h"
#include "vemo/vorbis.h"

namespace vemo::vorbis {
namespace {

// Works out minimum + delta * multiplicand in Q`fraction_bits` for as many dimensions as `values`
// has room for, which may be fewer than the book's. A packed leaf gives up one field per round
// from its low end, while an ordinal leaf is multiplied by `dimensions` to find where its run of
// multiplicands starts.
void unpack_vector(int fraction_bits, const zvorbisd_book& book, uint32_t leaf, std::span<int32_t> values) {
  const int32_t minimum = shift_signed(book.minimum.mantissa, book.minimum.exponent + fraction_bits);
  const int delta_shift = book.delta.exponent + fraction_bits;
  const uint32_t field_mask = low_mask(book.field_bits);
  size_t place = size_t{leaf} * book.dimensions;
  int32_t previous = 0;
  for (int32_t& value : values) {
    const uint32_t field = leaf & field_mask;
    leaf >>= book.field_bits;
    auto multiplicand = static_cast<int32_t>(field);
    if (book.decode_type == DecodeType::packed_indices) multiplicand = book.multiplicands[field];
    if (book.decode_type == DecodeType::ordinal) multiplicand = book.multiplicands[place++];
    value =
        wrap_add(wrap_add(minimum, previous), shift_signed(book.delta.mantissa * multiplicand, delta_shift));
    if (book.is_sequence) previous = value;
  }
}

class ShortcutBuilder {
 public:
  explicit ShortcutBuilder(zvorbisd_book& book) : book_(book) {}

  // `code` has the `depth` bits that lead to `node`, the first one lowest.
  void descend(uint32_t node, uint32_t code, int depth) {
    for (const uint32_t bit : {0, 1}) {
      const Branch branch = book_.tree.follow(node, bit);
      const uint32_t longer_code = code | bit << depth;
      if (branch.is_leaf) {
        fill(longer_code, depth + 1, Shortcut::to_leaf(depth + 1, target_of(branch.value)));
      } else if (branch.is_missing() || depth + 1 == book_.shortcut_bits) {
        // A missing branch has value 0, so its shortcut names the root. The walk in
        // zvorbisd_book_decode_entry() then starts over and meets the gap itself.
        fill(longer_code, depth + 1, Shortcut::to_node(branch.value));
      } else {
        descend(branch.value, longer_code, depth + 1);
      }
    }
  }

 private:
  void fill(uint32_t code, int length, Shortcut shortcut) {
    // Repeats the shortcut for every setting of the bits above the code: with 3 shortcut bits,
    // code 01 of length 2 fills slots 1 and 5.
    for (; code < book_.shortcuts.size(); code += 1U << length) book_.shortcuts[code] = shortcut;
  }

  uint32_t target_of(uint32_t leaf) {
    // With vectors too long to be kept ready, the target is a mere 0, as the leaf's value has to
    // come from the tree.
    if (book_.residue_vectors.empty()) return book_.has_vectors() ? 0 : leaf;
    unpack_vector(residue_fraction_bits, book_, leaf,
                  book_.residue_vectors.span().subspan(place_, book_.dimensions));
    return std::exchange(place_, place_ + book_.dimensions);
  }

  zvorbisd_book& book_;
  uint32_t place_ = 0;
};

}  // namespace

int zvorbisd_book_make_table(zvorbisd_book& book, Bytes lengths, std::span<const uint32_t> leaves,
                             int leaf_bytes) {
  if (const int result = book.tree.build(lengths, leaves, leaf_bytes); result != ZVORBISD_OK) return result;

  // A book without used entries has a max_length of 0 but still gets a table of two slots.
  book.shortcut_bits = std::clamp(book.max_length, 1, Shortcut::max_bits);
  if (!book.shortcuts.allocate(1U << book.shortcut_bits)) return ZVORBISD_NO_MEMORY;
  if (book.has_vectors() && book.dimensions <= zvorbisd_book::max_ready_dimensions) {
    const auto is_short = [&](int length) { return length > 0 && length <= book.shortcut_bits; };
    // A lone entry is the leaf of both root branches whatever its length, so descend() unpacks it
    // twice and needs room for two vectors.
    const int only_entry_twice = 2;
    const int vectors = std::max<int>(std::ranges::count_if(lengths, is_short), only_entry_twice);
    if (!book.residue_vectors.allocate(vectors * book.dimensions)) return ZVORBISD_NO_MEMORY;
  }
  ShortcutBuilder(book).descend(DecodeTree::root, 0, 0);
  return ZVORBISD_OK;
}

int32_t zvorbisd_book_decode_entry(const zvorbisd_book& book, zvorbis_bsr& bits) {
  const Shortcut shortcut = book.shortcuts[zvorbis_bsr_peek(bits, book.shortcut_bits)];
  // A shortcut to a leaf is no use here, as its target may be a place in `residue_vectors`; the
  // walk then starts at the root with no bits taken.
  Branch branch{false, shortcut.is_leaf() ? DecodeTree::root : shortcut.target()};
  int length = branch.value == DecodeTree::root ? 0 : book.shortcut_bits;
  zvorbis_bsr_skip(bits, length);
  do {
    branch = book.tree.follow(branch.value, zvorbis_bsr_read1_le32(bits));
    ++length;
  } while (!branch.is_leaf && !branch.is_missing());

  if (bits.overrun()) return end_of_packet;
  if (branch.is_leaf) return static_cast<int32_t>(branch.value);
  // Brings the bits taken to max_length + 1 in all: with a max_length of 5 and a gap met after 3
  // bits, 3 more are read.
  zvorbis_bsr_read_le32(bits, book.max_length + 1 - length);
  return invalid_codeword;
}

int zvorbisd_book_decode_vec(int fraction_bits, const zvorbisd_book& book, zvorbis_bsr& bits,
                             std::span<int32_t> values) {
  const int32_t leaf = zvorbisd_book_decode_entry(book, bits);
  // Leaves have at most 31 bits, so a negative number can only be a CodewordError.
  if (leaf < 0) return leaf;
  if (!book.has_vectors()) return book_has_no_values;
  unpack_vector(fraction_bits, book, leaf, values);
  return 0;
}

}  // namespace vemo::vorbis
