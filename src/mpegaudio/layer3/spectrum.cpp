#include "mpegaudio/layer3/spectrum.h"

#include <algorithm>

#include "mpegaudio/layer3/huffman_tables.h"
#include "mpegaudio/layer3/requantise.h"

namespace vemo::mpegaudio {
namespace {

// Negated when the top bit of `word` is set.
VEMO_INLINE int32_t with_sign(int32_t value, uint32_t word) {
  const int32_t sign = static_cast<int32_t>(word) >> 31;
  return (value ^ sign) - sign;
}

// What follows the codeword for one line, in full generality.
VEMO_INLINE int32_t read_line(BitCursor& bits, uint32_t magnitude, int linbits, int exponent) {
  if (magnitude == 0) return 0;
  if (magnitude == PairSymbol::escape) magnitude += bits.read(linbits);
  const int32_t value = zmp123d_requant(static_cast<int>(magnitude), exponent);
  return bits.flag() ? -value : value;
}

// The pairs of one band. `word` is that of `bits`, before and after.
VEMO_INLINE void read_pairs(BitCursor& bits, uint32_t& word, PairTable table, int exponent,
                            const SmallValues& values, int32_t* line, const int32_t* end) {
  const uint32_t has_linbits = table.linbits > 0 ? PairSymbol::has_escape : 0;
  for (; line != end; line += 2) {
    const HuffmanEntry code = huffman_lookup(table.tree, PairTable::root_bits, word);
    const PairSymbol pair{code.symbol};
    if (pair.bits & has_linbits) [[unlikely]] {
      bits.skip(code.length);
      line[0] = read_line(bits, pair.x(), table.linbits, exponent);
      line[1] = read_line(bits, pair.y(), table.linbits, exponent);
      word = bits.word();
    } else {
      const uint32_t signs = word << code.length;
      line[0] = values(pair.x(), signs >> 31);
      line[1] = values(pair.y(), signs << pair.x_sign_bits() >> 31);
      word = bits.word_after(code.length + pair.sign_bits());
    }
  }
}

VEMO_INLINE void read_big_values(BitCursor& bits, const GranuleInfo& granule, const BandExponents& exponents,
                                 Lines& lines) {
  const auto& starts = granule.bands->starts;
  const int end = 2 * granule.big_values;
  const int region1 = granule.region_entries[0];
  const int region2 = region1 + granule.region_entries[1];
  SmallValues values;
  uint32_t word = bits.word();
  for (int entry = 0; starts[entry] < end; ++entry) {
    if (entry == 0 || exponents[entry] != exponents[entry - 1]) values.set_exponent(exponents[entry]);
    const PairTable& table = pair_tables[granule.table_select[(entry >= region1) + (entry >= region2)]];
    int32_t* first = lines.data() + starts[entry];
    int32_t* last = lines.data() + std::min<int>(starts[entry + 1], end);
    if (table.tree) {
      read_pairs(bits, word, table, exponents[entry], values, first, last);
    } else {
      std::fill(first, last, 0);
    }
  }
}

// The quadruples of lines of magnitude 0 or 1, which last as long as the granule's bits. Stuffing bits decode
// as quadruples too, so the end of the spectrum is no error, and may cut one in two. Returns the line after
// them.
VEMO_INLINE int read_count1(BitCursor& bits, uint32_t end, const GranuleInfo& granule,
                            const BandExponents& exponents, Lines& lines) {
  const HuffmanEntry* tree = quadruple_trees[granule.count1table_select];
  const auto& starts = granule.bands->starts;
  int line = 2 * granule.big_values;
  int next_entry = 0;
  int band_end = 0;
  int32_t one = 0;  // in the current band

  while (line < granule_lines) {
    uint32_t word = bits.word();
    const HuffmanEntry code = tree[word >> (32 - quadruple_root_bits)];
    bits.skip(code.length);
    if (bits.position() >= end) break;
    word <<= code.length;

#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i, ++line) {
      if (i % 2 == 0 && line >= band_end) [[unlikely]] {  // bands have even widths
        if (line == granule_lines) return line;
        while (line >= band_end) band_end = starts[++next_entry];
        one = zmp123d_pow2q(exponents[next_entry - 1]);
      }
      const int32_t magnitude = code.symbol >> (3 - i) & 1;
      lines[line] = with_sign(one & -magnitude, word);
      word <<= magnitude;
      bits.skip(magnitude);
    }
  }
  return line;
}

}  // namespace

VEMO_CLONED void read_spectrum(BitCursor bits, uint32_t end, const GranuleInfo& granule,
                               const BandExponents& exponents, Spectrum& spectrum) {
  read_big_values(bits, granule, exponents, spectrum.lines);
  spectrum.nonzero_count = read_count1(bits, end, granule, exponents, spectrum.lines);
  std::fill(spectrum.lines.begin() + spectrum.nonzero_count, spectrum.lines.end(), 0);
}

}  // namespace vemo::mpegaudio
