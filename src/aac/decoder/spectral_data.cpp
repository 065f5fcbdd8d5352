/*
 * Decodes Huffman codewords into quantised spectral lines. The trees are built at compile time,
 * one for each codebook, and their symbols already hold the unpacked values. read_lines picks the
 * loop compiled for the book. That loop looks up one codeword at a time, applies signs and
 * escapes, and then writes its lines.
 */
#include "aac/decoder/spectral_data.h"

#include "aac/syntax.h"

namespace vemo::aac {
namespace {

constexpr auto scale_factor_entries = make_huffman_tree<scale_factor_codes, scale_factor_root_bits>();

// Enough for all but a few codewords in a hundred.
constexpr int root_bits(int book) { return book >= 10 ? 10 : 9; }

// A symbol holds the codeword's values as signed fields, the first lowest, and above them the number of sign
// bits that follow it.
constexpr int value_bits = 12;

// The index is a number in base radix() whose last digit is the last value. In an unsigned
// two-value book of radix 8, index 10 holds 1 and 2: the fields make 1 + (2 << 6) = 129, with a
// count of 2 sign bits above them.
constexpr uint16_t pack_symbol(const SpectralBook& book, int index) {
  const int width = value_bits / book.dimension;
  int fields = 0;
  int sign_bits = 0;
  for (int i = book.dimension - 1; i >= 0; --i, index /= book.radix()) {
    const int value = index % book.radix() - (book.is_signed ? book.largest : 0);
    fields |= (value & low_mask(width)) << i * width;
    sign_bits += !book.is_signed && value != 0;
  }
  return static_cast<uint16_t>(sign_bits << value_bits | fields);
}

template <int Book>
constexpr std::span<const Codeword> codes = spectral_books[Book].codes;

template <int Book>
struct PackedSymbol {
  constexpr uint16_t operator()(size_t index) const {
    return pack_symbol(spectral_books[Book], static_cast<int>(index));
  }
};

template <int Book>
constexpr auto tree = make_huffman_tree<codes<Book>, root_bits(Book)>(PackedSymbol<Book>());

template <int Book>
VEMO_CLONED bool read_lines_of(BitCursor& source, int32_t* lines, int count) {
  constexpr int dimension = spectral_books[Book].dimension;
  constexpr int width = value_bits / dimension;
  BitCursor bits = source;
  uint32_t word = bits.word();
  // Ends on equality, so `count` must be a multiple of the book's dimension.
  for (const int32_t* end = lines + count; lines != end; lines += dimension) {
    const HuffmanEntry entry = huffman_lookup(tree<Book>.data(), root_bits(Book), word);
    int32_t values[dimension];
    for (int i = 0; i < dimension; ++i) values[i] = sign_extend(entry.symbol >> i * width, width);
    uint32_t length = entry.length;
    if constexpr (!spectral_books[Book].is_signed) {
      word <<= length;
      for (int i = 0; i < dimension; i += 2) zaacd_sign_pair(word, values + i);
      length += entry.symbol >> value_bits;
    }
    word = bits.word_after(length);
    constexpr int either_escapes = escape_magnitude << width | escape_magnitude;
    // One test covers both fields, so ordinary codewords skip read_escape. If an escape fails, the
    // lines of this codeword stay unwritten, but the caller's cursor still moves on.
    if (Book == codebook::escape && (entry.symbol & either_escapes)) {
      if (!read_escape(bits, word, values[0]) || !read_escape(bits, word, values[1])) {
        source = bits;
        return false;
      }
    }
    for (int i = 0; i < dimension; ++i) lines[i] = values[i];
  }
  source = bits;
  return true;
}

}  // namespace

const HuffmanEntry* const scale_factor_tree = scale_factor_entries.data();

bool read_lines(BitCursor& bits, int book, int32_t* lines, int count) {
  static constexpr bool (*readers[])(BitCursor&, int32_t*, int) = {
      read_lines_of<1>, read_lines_of<2>,  read_lines_of<3>, read_lines_of<4>,
      read_lines_of<5>, read_lines_of<6>,  read_lines_of<7>, read_lines_of<8>,
      read_lines_of<9>, read_lines_of<10>, read_lines_of<11>};
  // The table starts at book 1 and there is no range check, so `book` must be from 1 to 11.
  return readers[book - 1](bits, lines, count);
}

}  // namespace vemo::aac
