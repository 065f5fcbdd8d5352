// The Huffman-coded parts of a channel stream.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "aac/codebooks.h"
#include "common/bit_reader.h"

namespace vemo::aac {

inline constexpr int scale_factor_root_bits = 8;
extern const HuffmanEntry* const scale_factor_tree;

// The next difference of scale factors, noise energies, intensity positions or coupling gains.
// `word` is that of `bits`, before and after.
VEMO_INLINE int read_difference(BitCursor& bits, uint32_t& word) {
  const HuffmanEntry entry = huffman_lookup(scale_factor_tree, scale_factor_root_bits, word);
  word = bits.word_after(entry.length);
  return entry.symbol - scale_factor_bias;
}

VEMO_INLINE int read_difference(BitCursor& bits) {
  uint32_t word = bits.word();
  return read_difference(bits, word);
}

// Gives two magnitudes their signs, which stand at the top of `word` and are shifted out of it.
VEMO_INLINE void zaacd_sign_pair(uint32_t& word, int32_t* pair) {
  for (int i = 0; i < 2; ++i) {
    const int32_t sign = static_cast<int32_t>(word) >> 31;
    word <<= pair[i] != 0;
    pair[i] = (pair[i] ^ sign) - sign;
  }
}

// Replaces a value of the escape magnitude by that of its escape sequence, modulo 2^32. False when the data
// ends within the prefix.
VEMO_INLINE bool zaacd_escape(BitCursor& bits, int32_t& value) {
  if (value != escape_magnitude && value != -escape_magnitude) return true;
  int width = 4;
  for (int ones = BitCursor::max_width; ones == BitCursor::max_width; width += ones) {
    ones = std::min(std::countl_one(bits.word()), BitCursor::max_width);
    bits.skip(ones);
  }
  bits.skip(1);
  if (bits.overrun()) return false;
  bits.skip(std::max(width - 32, 0));
  const auto magnitude = static_cast<int32_t>(shift_left(1U, width) + bits.read_long(std::min(width, 32)));
  value = value < 0 ? wrap_neg(magnitude) : magnitude;
  return true;
}

// The same, without a branch on the value for the sequences that the standard allows. `word` is that of
// `bits`, before and after.
VEMO_INLINE bool read_escape(BitCursor& bits, uint32_t& word, int32_t& value) {
  constexpr int longest_prefix = 8;
  const int ones = std::countl_one(word);
  if (ones > longest_prefix || bits.remaining() <= longest_prefix) [[unlikely]] {
    const bool is_complete = zaacd_escape(bits, value);
    word = bits.word();
    return is_complete;
  }
  const int width = 4 + ones;
  const auto magnitude = static_cast<int32_t>((word << ones | 1U << 31) >> (31 - width));
  const int32_t sign = value / escape_magnitude;  // 0 if it does not escape
  value += sign * (magnitude - escape_magnitude);
  word = bits.word_after((ones + 1 + width) & -(sign & 1));
  return true;
}

// Decodes `count` quantised lines, a multiple of 4, with one of the books 1 to 11. False as zaacd_escape.
bool read_lines(BitCursor& bits, int book, int32_t* lines, int count);

}  // namespace vemo::aac
