// Codebooks (Vorbis I, section 3): Huffman codes for entry numbers or for vectors.
#pragma once

#include <cstdint>
#include <span>

#include "common/kernel.h"
#include "common/memory.h"
#include "ogg/decoder/bit_reader.h"
#include "ogg/decoder/decode_tree.h"

namespace vemo::vorbis {

// Why a codeword could not be decoded. The floor or residue ends there; the packet does not fail.
enum CodewordError : int { book_has_no_values = -1, invalid_codeword = -5, end_of_packet = -14 };

// What a leaf of the tree holds. Packed fields have the first dimension lowest.
enum class DecodeType : uint8_t {
  entry_number,
  packed_values,   // the vector's multiplicands
  packed_indices,  // their places in `multiplicands`
  ordinal,         // the vector's place in `multiplicands`, which has those of the used entries
};

// mantissa * 2^exponent
struct PackedFloat {
  int32_t mantissa = 0;
  int exponent = 0;
};

// A step of several bits into the tree.
class Shortcut {
 public:
  static constexpr int max_bits = 10;

  Shortcut() = default;
  static Shortcut to_leaf(int length, uint32_t target) { return Shortcut(target << 8 | length); }
  static Shortcut to_node(uint32_t node) { return Shortcut(node << 8 | no_leaf); }

  // Whether it reaches a leaf within `bits` bits.
  bool arrives_within(int bits) const { return length() <= bits; }
  bool is_leaf() const { return length() != no_leaf; }
  int length() const { return static_cast<int>(word_ & 0xFF); }
  // A node; or an entry number; or, in a book of vectors, the vector's place in `residue_vectors`.
  uint32_t target() const { return word_ >> 8; }

 private:
  static constexpr int no_leaf = 0xFF;
  explicit Shortcut(uint32_t word) : word_(word) {}
  uint32_t word_;
};

struct zvorbisd_book {
  // Longer vectors are not kept in `residue_vectors`.
  static constexpr int max_ready_dimensions = 8;

  int dimensions = 0;
  int entries = 0;
  int used_entries = 0;
  int max_length = 0;
  DecodeType decode_type = DecodeType::entry_number;
  DecodeTree tree;

  // A vector's value is minimum + delta * multiplicand, plus the value before it if `is_sequence`.
  PackedFloat minimum;
  PackedFloat delta;  // its mantissa leaves room for the product
  bool is_sequence = false;
  int field_bits = 0;  // of one dimension in a packed leaf
  AlignedBuffer<uint16_t> multiplicands;

  // Most codewords take one look-up, and their vectors are ready to add.
  int shortcut_bits = 0;
  AlignedBuffer<Shortcut> shortcuts;       // by the next bits of the packet
  AlignedBuffer<int32_t> residue_vectors;  // Q8

  bool has_vectors() const { return decode_type != DecodeType::entry_number; }
};

using Codebooks = std::span<const zvorbisd_book>;

// Reads a book from the setup header and gives a ZVORBISD_ result. A few bytes can describe millions of
// entries, so all books of a stream draw on one `entry_budget`.
int read_codebook(zvorbis_bsr& bits, int& entry_budget, zvorbisd_book& book);

// Builds the tree and the shortcuts of a book whose other fields are set; see DecodeTree::build.
int zvorbisd_book_make_table(zvorbisd_book& book, Bytes lengths, std::span<const uint32_t> leaves,
                             int leaf_bytes);

// The value of the next codeword's leaf, or a CodewordError.
int32_t zvorbisd_book_decode_entry(const zvorbisd_book& book, zvorbis_bsr& bits);

// The first values of the next vector, in Q`fraction_bits`. Gives 0 or a CodewordError.
int zvorbisd_book_decode_vec(int fraction_bits, const zvorbisd_book& book, zvorbis_bsr& bits,
                             std::span<int32_t> values);

// The next entry number, or a CodewordError.
VEMO_INLINE int32_t zvorbisd_book_decode_scalar(const zvorbisd_book& book, zvorbis_bsr& bits) {
  if (book.has_vectors()) return invalid_codeword;
  const Shortcut shortcut = book.shortcuts[zvorbis_bsr_peek(bits, book.shortcut_bits)];
  if (!shortcut.arrives_within(bits.cached)) return zvorbisd_book_decode_entry(book, bits);
  zvorbis_bsr_skip(bits, shortcut.length());
  return static_cast<int32_t>(shortcut.target());
}

}  // namespace vemo::vorbis
