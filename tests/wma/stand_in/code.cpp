/*
 * Makes prefix codes that can both write symbols and supply the decoder's tree for them. A
 * codeword carries a leading 1 above its bits, so its length is floor_log2 of it.
 */
#include "wma/stand_in/code.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace vemo::test {
namespace {

std::vector<uint32_t> made_up_codewords(size_t count, int shortest, int longest, unsigned seed) {
  // For a shortest length of 2 this starts with 4, 5, 6 and 7. A split turns c into 2c and 2c + 1,
  // which keeps the code complete. The first codeword is never split, so the shortest length
  // survives.
  std::vector<uint32_t> codewords(size_t{1} << shortest);
  std::iota(codewords.begin(), codewords.end(), 1U << shortest);
  const auto split = [&](uint32_t& codeword) { codewords.push_back((codeword *= 2) + 1); };
  while (floor_log2(codewords.back()) < longest) split(codewords.back());
  while (codewords.size() < count) split(*std::min_element(codewords.begin() + 1, codewords.end()));
  std::shuffle(codewords.begin(), codewords.end(), std::mt19937(seed));
  return codewords;
}

}  // namespace

PrefixCode::PrefixCode(std::span<const uint32_t> codewords) : codewords_(codewords.begin(), codewords.end()) {
  std::vector<HuffmanLeaf> room(codewords.size());
  // The first call only counts the words; the second fills them.
  words_.resize(wma::build_tree(codewords, room.data(), nullptr));
  wma::build_tree(codewords, room.data(), words_.data());
}

PrefixCode::PrefixCode(int symbol_count, int shortest, int longest, unsigned seed)
    : PrefixCode(made_up_codewords(symbol_count, shortest, longest, seed)) {}

void PrefixCode::put(BitBuilder& bits, int symbol) const {
  bits.put(codewords_.at(symbol), floor_log2(codewords_.at(symbol)));
}

}  // namespace vemo::test
