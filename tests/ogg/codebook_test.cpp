/*
 * Builds codebook headers bit by bit, has the decoder read them, and checks the entries and
 * vectors that come out of hand-made packets. Book runs the header through read_codebook and keeps
 * its result; scalar_book and code are shorthands for a book without vectors and for a packet
 * written as binary text. The tests cover how codewords are assigned, trees that are empty, sparse
 * or overfull, the ways a tree is packed, and the lookup types.
 */
#include "ogg/decoder/codebook.h"

#include <bitset>

#include "ogg_support.h"

namespace vemo::test {
namespace {

using namespace vorbis;

// A decoder's book made from header bits. Construction does not fail by itself, so a test of a bad
// header looks at the result and must not decode with the book.
struct Book : zvorbisd_book {
  explicit Book(VorbisBits header) {
    zvorbis_bsr bits = zvorbis_bsr_init(header.put(0, 16));
    int budget = 1 << 20;
    result = read_codebook(bits, budget, *this);
  }

  std::vector<int32_t> entries_in(const VorbisBits& packet, size_t count) const {
    zvorbis_bsr bits = zvorbis_bsr_init(packet);
    std::vector<int32_t> decoded(count);
    // Decoding goes on after a failure, so a list may end in end_of_packet or another marker in
    // place of an entry.
    for (int32_t& entry : decoded) entry = zvorbisd_book_decode_scalar(*this, bits);
    return decoded;
  }

  // As whole numbers.
  std::vector<int32_t> vector_in(const VorbisBits& packet) const {
    zvorbis_bsr bits = zvorbis_bsr_init(packet);
    // The length comes from the header, so the expected vector must have as many values as the
    // book has dimensions.
    std::vector<int32_t> values(dimensions);
    EXPECT_EQ(zvorbisd_book_decode_vec(0, *this, bits, values), 0);
    return values;
  }

  int result;
};

// The four zero bits are lookup type 0: entries without vectors.
Book scalar_book(const std::vector<int>& lengths) { return Book(VorbisBits().book(1, lengths).put(0, 4)); }

VorbisBits code(std::string_view bits) { return VorbisBits().code(bits); }

// The example of Vorbis I, section 3.2.1.
TEST(Codebook, EachEntryTakesTheLowestFreeCodeword) {
  // The codewords are 00, 0100, 0101, 0110, 0111, 10, 110 and 111: entry 5 gets 10 because the
  // four entries before it have used up 01.
  const Book book = scalar_book({2, 4, 4, 4, 4, 2, 3, 3});
  EXPECT_EQ(book.entries_in(code("111 110 10 0111 0110 0101 0100 00 111 110"), 10),
            (std::vector{7, 6, 5, 4, 3, 2, 1, 0, 7, 6}));
  // The last bit of a packet ends a codeword, but none may reach beyond it.
  EXPECT_EQ(book.entries_in(code("0100 0101"), 3), (std::vector<int32_t>{1, 2, end_of_packet}));
  // The final 01 is half of a four-bit codeword. The packet is exactly eight bits long, so no
  // padding can complete it.
  EXPECT_EQ(book.entries_in(code("111 111 01"), 3), (std::vector<int32_t>{7, 7, end_of_packet}));
}

TEST(Codebook, IncompleteAndOverfullTrees) {
  // Two codewords of one bit fill the tree, which leaves no place for the third.
  EXPECT_EQ(scalar_book({1, 1, 2}).result, ZVORBISD_BAD_HEADER);
  EXPECT_EQ(Book(VorbisBits().book(0, {1, 1}).put(0, 4)).result, ZVORBISD_BAD_HEADER);
  // A book without used entries can be read, but no codeword in it is valid.
  EXPECT_EQ(scalar_book({0, 0}).entries_in(code("0"), 1)[0], invalid_codeword);

  std::vector<int> one_used(18);
  one_used[9] = 1;
  // With a single used entry either bit value decodes to it.
  EXPECT_EQ(scalar_book(one_used).entries_in(code("01"), 2), (std::vector{9, 9}));

  const Book deep = scalar_book({32, 32});
  // Bits are read from the lowest up, so the first 32 are 31 zeros and a one, the codeword of
  // entry 1; the next 32 zeros are entry 0. Below, a one at an earlier bit leaves the tree's only
  // path.
  EXPECT_EQ(deep.entries_in(VorbisBits().put(1ULL << 31, 64), 2), (std::vector{1, 0}));
  EXPECT_EQ(deep.entries_in(VorbisBits().put(1 << 20, 64), 1)[0], invalid_codeword);
  EXPECT_EQ(deep.entries_in(VorbisBits().put(1, 64), 1)[0], invalid_codeword);
}

// Unused entries widen the leaves, and long codewords add nodes, so these take every packing.
TEST(Codebook, EveryPackingGivesTheSameEntries) {
  for (const int used : {2, 40, 120, 300, 12000}) {
    for (const int unused : {0, 200, 40000}) {
      // The shortest length that holds all used entries, then the longest there is. For 40 entries
      // these are 6 and 32.
      for (const int length : {bit_length(used - 1), 32}) {
        std::vector<int> lengths(unused);
        lengths.resize(unused + used, length);
        VorbisBits packet;
        std::vector<int32_t> expected;
        // Larger books are sampled: 12000 entries go in steps of 61, which keeps the packet short.
        for (int i = 0; i < used; i += 1 + used / 200) {
          // With equal lengths, codewords are handed out in order, so used entry i has i itself as
          // its codeword: 5 in six bits is 000101. Unused entries take no codeword but still count
          // in the entry number.
          packet.code(std::bitset<32>(i).to_string().substr(32 - length));
          expected.push_back(unused + i);
        }
        ASSERT_EQ(scalar_book(lengths).entries_in(packet, expected.size()), expected)
            << used << " used, " << unused << " unused, length " << length;
      }
    }
  }
}

TEST(Codebook, AnOrderedBookMayHaveMoreEntriesThanBits) {
  // An ordered header gives one length and the number of entries that share it, so 65536 entries
  // fit into 91 bits.
  const auto ordered = [](int bits) {
    VorbisBits header;
    return Book(header.put(0x564342, 24)
                    .put(1, 16)
                    .put(1 << bits, 24)
                    .put(1, 1)
                    .put(bits - 1, 5)
                    .put(1 << bits, bits + 1)
                    .put(0, 4));
  };
  // There is one codeword per entry and they are assigned in order, so the sixteen bits read as a
  // number are the entry.
  EXPECT_EQ(ordered(16).entries_in(code("1000000000000011"), 1)[0], 0x8003);
  EXPECT_EQ(ordered(23).result, ZVORBISD_BAD_HEADER);
}

TEST(Codebook, VectorsOfEveryDecodeType) {
  const std::vector<int> sixteen(16, 4);
  // The values are -3 + 2 * 1 = -1 and -3 + 2 * 6 = 9. Entry 13 picks one per dimension by its
  // binary digits from the lowest up, 1, 0, 1, 1, which gives 9, -1, 9, 9.
  const Book packed(VorbisBits().book(4, sixteen).lookup(1, -3, 2, 0, 3, {1, 6}));
  EXPECT_EQ(packed.decode_type, DecodeType::packed_values);
  EXPECT_EQ(packed.vector_in(code("1101")), (std::vector{9, -1, 9, 9}));

  const Book indexed(VorbisBits().book(4, sixteen).lookup(1, 0, 1, 0, 16, {7, 60000}));
  EXPECT_EQ(indexed.decode_type, DecodeType::packed_indices);
  EXPECT_EQ(indexed.vector_in(code("0010")), (std::vector{7, 60000, 7, 7}));

  // Unused entries have their vectors in the list too.
  for (const auto& [bits, type] : {std::pair{4, DecodeType::packed_values}, {12, DecodeType::ordinal}}) {
    // Entry 2 has the codeword 1 and the third row of the list. The last argument makes each value
    // add to the one before: 1, 1 + 2 = 3, 3 + 3 = 6.
    const Book listed(
        VorbisBits().book(3, {1, 0, 1}).lookup(2, 0, 1, 0, bits, {4, 5, 6, 9, 9, 9, 1, 2, 3}, true));
    EXPECT_EQ(listed.decode_type, type);
    EXPECT_EQ(listed.vector_in(code("1")), (std::vector{1, 3, 6}));
  }
}

}  // namespace
}  // namespace vemo::test
