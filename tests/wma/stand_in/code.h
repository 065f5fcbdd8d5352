// Prefix codes for writing streams: the decoder's own, and made-up ones for those that it lacks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/byte_builder.h"
#include "wma/huffman_tree.h"

namespace vemo::test {

class PrefixCode {
 public:
  // From codewords as build_tree takes them.
  explicit PrefixCode(std::span<const uint32_t> codewords);
  // A complete code with codewords of both lengths given, and of some between, dealt out by the seed. There
  // must be at least 2^shortest + longest - shortest symbols.
  PrefixCode(int symbol_count, int shortest, int longest, unsigned seed = 1);

  void put(BitBuilder& bits, int symbol) const;
  wma::Tree tree() const { return words_.data(); }

 private:
  std::vector<uint32_t> codewords_;
  std::vector<uint16_t> words_;
};

}  // namespace vemo::test
