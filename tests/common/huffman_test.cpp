#include "common/huffman.h"

#include <gtest/gtest.h>

#include "common/table_math.h"

namespace vemo {
namespace {

// Symbol i is i ones and a zero, up to 32 bits; all ones is no codeword.
constexpr auto unary_code = table_math::make_table<32>([](int i) {
  return Codeword{static_cast<uint32_t>((uint64_t{1} << (i + 1)) - 2), static_cast<uint8_t>(i + 1)};
});

TEST(Huffman, FindsEveryCodewordThroughAllLevels) {
  static constexpr auto tree = make_huffman_tree<unary_code, 5>([](size_t index) { return 100 + index; });
  for (int i = 0; i < 32; ++i) {
    for (const uint32_t following : {0U, UINT32_MAX}) {
      const uint32_t word = unary_code[i].bits << (31 - i) | following >> i >> 1;
      const HuffmanEntry entry = huffman_lookup(tree.data(), 5, word);
      EXPECT_EQ(entry.symbol, 100 + i);
      EXPECT_EQ(entry.length, i + 1);
    }
  }
  EXPECT_EQ(huffman_lookup(tree.data(), 5, UINT32_MAX).length, 0);
}

}  // namespace
}  // namespace vemo
