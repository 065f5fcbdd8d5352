// Reading a codebook from the setup header (Vorbis I, section 3.2.1).
#include <algorithm>
#include <numeric>

#include "ogg/decoder/codebook.h"
#include "vemo/vorbis.h"

namespace vemo::vorbis {
namespace {

constexpr int sync_pattern = 0x564342;
// Keeps the top bit of a 32-bit leaf free for the tree's leaf flag, and a decoded leaf
// non-negative.
constexpr int max_leaf_bits = 31;

enum LookupType { no_lookup = 0, lattice_lookup = 1, listed_lookup = 2 };

// The mantissa comes out with bit 30 as its highest.
PackedFloat zvorbisd_float32_unpack(uint32_t packed) {
  constexpr int exponent_bias = 788;
  constexpr int exponent_of_zero = -9999;
  const uint32_t magnitude = packed & 0x1FFFFF;
  if (magnitude == 0) return {0, exponent_of_zero};
  // Packed magnitude 1 with exponent field 788 gives shift 30, mantissa 2^30 and exponent -30,
  // which is 1.0.
  const int shift = 31 - bit_length(magnitude);
  const auto mantissa = static_cast<int32_t>(magnitude << shift);
  return {packed >> 31 ? -mantissa : mantissa,
          static_cast<int>(packed >> 21 & 0x3FF) - exponent_bias - shift};
}

// The largest side whose power `dimensions` is at most `entries`.
int lattice_side(int entries, int dimensions) {
  // Stops multiplying once the product passes `entries`, so 64 bits are enough however many
  // dimensions there are.
  const auto fits = [&](int side) {
    int64_t points = 1;
    for (int i = 0; i < dimensions && points <= entries; ++i) points *= side;
    return points <= entries;
  };
  // With no entries the search below would still answer 1. Otherwise it counts up: 100 entries in
  // 3 dimensions give 4, as 4^3 is 64 and 5^3 is 125.
  if (dimensions == 1 || entries == 0) return entries;
  int side = 1;
  while (fits(side + 1)) ++side;
  return side;
}

// Reads one book. Each step gives a ZVORBISD_ result, or false for a malformed book.
class BookReader {
 public:
  BookReader(zvorbis_bsr& bits, zvorbisd_book& book) : bits_(bits), book_(book) {}

  // The lengths come first because they tell how many leaves to allocate and which entries the
  // look-up step gives one.
  int read(int& entry_budget) {
    if (const int result = read_lengths(entry_budget); result != ZVORBISD_OK) return result;
    if (!leaves_.allocate(book_.used_entries)) return ZVORBISD_NO_MEMORY;
    if (const int result = read_lookup(); result != ZVORBISD_OK) return result;
    if (bits_.exhausted()) return ZVORBISD_BAD_HEADER;
    // The byte count leaves at least one bit above the leaf: 7 bits take 1 byte, 8 take 2 and 31
    // take 4.
    return zvorbisd_book_make_table(book_, lengths_.span(), leaves_.span(), leaf_bits_ / 8 + 1);
  }

 private:
  int field(int count) { return read_field(bits_, count); }

  int read_lengths(int& entry_budget) {
    if (field(24) != sync_pattern) return ZVORBISD_BAD_HEADER;
    book_.dimensions = field(16);
    book_.entries = field(24);
    // Charged before anything is allocated, and kept by the caller, so that the next book finds
    // only what is left.
    entry_budget -= book_.entries;
    const bool is_ordered = field(1);
    if (book_.dimensions == 0 || entry_budget < 0) return ZVORBISD_BAD_HEADER;
    // An unordered list spends at least one bit on each entry, so a larger count is refused before
    // memory is taken for it.
    if (!is_ordered && static_cast<uint64_t>(book_.entries) > bits_.bits_left()) return ZVORBISD_BAD_HEADER;

    if (!lengths_.allocate(book_.entries)) return ZVORBISD_NO_MEMORY;
    if (!(is_ordered ? read_ordered_lengths() : read_listed_lengths())) return ZVORBISD_BAD_HEADER;
    for (const int length : lengths_) {
      book_.used_entries += length > 0;
      book_.max_length = std::max(book_.max_length, length);
    }
    return ZVORBISD_OK;
  }

  // Reads runs of entries whose lengths go up by one from run to run. A count may be 0 and has
  // just enough bits for the number of entries left: 8 left take 4 bits. Since the length grows in
  // each round and may not pass max_code_length, the loop ends on any input.
  bool read_ordered_lengths() {
    uint8_t* next = lengths_.begin();
    for (int length = field(5) + 1; next != lengths_.end(); ++length) {
      const ptrdiff_t left = lengths_.end() - next;
      const int count = field(bit_length(left));
      if (length > max_code_length || count > left) return false;
      next = std::fill_n(next, count, length);
    }
    return !bits_.overrun();
  }

  bool read_listed_lengths() {
    const bool is_sparse = field(1);
    // In a sparse list a flag bit precedes each length, and an entry whose flag is 0 has no length
    // field.
    for (uint8_t& length : lengths_) length = !is_sparse || zvorbis_bsr_read1_le32(bits_) ? field(5) + 1 : 0;
    return !bits_.overrun();
  }

  // Sets the decode type and the leaves.
  int read_lookup() {
    const int type = field(4);
    if (type == no_lookup) {
      leaf_bits_ = bit_length(book_.entries);
      set_leaves([](int entry) { return entry; });
      return ZVORBISD_OK;
    }
    if (type != lattice_lookup && type != listed_lookup) return ZVORBISD_BAD_HEADER;

    book_.minimum = zvorbisd_float32_unpack(zvorbis_bsr_read_le32(bits_, 32));
    const PackedFloat delta = zvorbisd_float32_unpack(zvorbis_bsr_read_le32(bits_, 32));
    value_bits_ = field(4) + 1;
    // Moves `value_bits_` bits from the mantissa to the exponent. With 4 value bits the mantissa
    // drops below 2^27, and its product with a multiplicand of at most 15 stays below 2^31.
    book_.delta = {delta.mantissa >> value_bits_, delta.exponent + value_bits_};
    book_.is_sequence = field(1);
    return type == lattice_lookup ? read_lattice() : read_listed_vectors();
  }

  // The digits of an entry's number pick its multiplicands. They always fit a leaf, as entries are few
  // enough.
  int read_lattice() {
    const int side = lattice_side(book_.entries, book_.dimensions);
    if (!book_.multiplicands.allocate(side)) return ZVORBISD_NO_MEMORY;
    for (uint16_t& multiplicand : book_.multiplicands) multiplicand = field(value_bits_);

    // Storing the values themselves saves a look-up for each dimension. With 81 entries, 4
    // dimensions and 8-bit values they would need 32 bits, so the leaf has indices below 3
    // instead, at 2 bits each.
    const bool packs_values = values_fit_leaf();
    use_packed_leaves(packs_values ? DecodeType::packed_values : DecodeType::packed_indices,
                      packs_values ? value_bits_ : bit_length(std::max(side - 1, 0)));
    set_leaves([&](int entry) {
      uint32_t leaf = 0;
      // With side 3 and 2-bit indices, entry 5 has the digits 2 and 1, lowest first, and its leaf
      // is 2 + (1 << 2) = 6. A side of 1 gives a leaf of no bits, and the loop does not run.
      for (int shift = 0; shift < leaf_bits_; shift += book_.field_bits, entry /= side) {
        leaf |= static_cast<uint32_t>(packs_values ? book_.multiplicands[entry % side] : entry % side)
                << shift;
      }
      return leaf;
    });
    return ZVORBISD_OK;
  }

  // The header lists a vector for every entry, used or not.
  int read_listed_vectors() {
    const int dimensions = book_.dimensions;
    // Compares the whole list with the data left before allocating; the 64-bit product has room
    // for the largest field values.
    if (static_cast<uint64_t>(book_.entries) * dimensions * value_bits_ > bits_.bits_left()) {
      return ZVORBISD_BAD_HEADER;
    }
    if (!book_.multiplicands.allocate(static_cast<uint64_t>(book_.used_entries) * dimensions)) {
      return ZVORBISD_NO_MEMORY;
    }
    uint16_t* kept = book_.multiplicands.data();
    for (const int length : lengths_) {
      for (int i = 0; i < dimensions; ++i) {
        const int multiplicand = field(value_bits_);
        // Values of unused entries are read all the same, to keep the reader in step, and then
        // dropped. A vector's place is thus its rank among the used entries.
        if (length > 0) *kept++ = multiplicand;
      }
    }

    if (values_fit_leaf()) {
      use_packed_leaves(DecodeType::packed_values, value_bits_);
      for (size_t i = 0; i < book_.multiplicands.size(); ++i) {
        // Needs leaves that start as zero. With 3 dimensions of 5 bits, multiplicand 4 goes to
        // leaf 1, shifted by 5.
        leaves_[i / dimensions] |= uint32_t{book_.multiplicands[i]} << i % dimensions * value_bits_;
      }
    } else {
      book_.decode_type = DecodeType::ordinal;
      // The leaf is the rank of a used entry, so 300 of them need the 9 bits of 299.
      leaf_bits_ = bit_length(std::max(book_.used_entries - 1, 0));
      std::iota(leaves_.begin(), leaves_.end(), 0);
    }
    return ZVORBISD_OK;
  }

  bool values_fit_leaf() const { return book_.dimensions * value_bits_ <= max_leaf_bits; }

  void use_packed_leaves(DecodeType type, int field_bits) {
    book_.decode_type = type;
    book_.field_bits = field_bits;
    leaf_bits_ = book_.dimensions * field_bits;
  }

  // Packs the leaves without gaps in entry order, the order in which the tree builder takes them
  // as it passes the non-zero lengths.
  void set_leaves(auto leaf_of_entry) {
    uint32_t* leaf = leaves_.data();
    for (int entry = 0; entry < book_.entries; ++entry) {
      if (lengths_[entry] > 0) *leaf++ = leaf_of_entry(entry);
    }
  }

  zvorbis_bsr& bits_;
  zvorbisd_book& book_;
  AlignedBuffer<uint8_t> lengths_;  // of every entry
  AlignedBuffer<uint32_t> leaves_;  // of the used entries
  int leaf_bits_ = 0;
  int value_bits_ = 0;
};

}  // namespace

// Expects a book with its default values, as `used_entries` and `max_length` are built up from
// what they hold.
int read_codebook(zvorbis_bsr& bits, int& entry_budget, zvorbisd_book& book) {
  return BookReader(bits, book).read(entry_budget);
}

}  // namespace vemo::vorbis
