/*
 * Runs two versions of a kernel on equal input and demands equal bytes. Both trials of a round are
 * seeded with the round number, so a driver that makes the same calls gets the same numbers and
 * arrays in each. The round also picks the texture of the values, and with 120 rounds each of the
 * six textures comes up 20 times.
 */
#include "support/kernel_harness.h"

#include <gtest/gtest.h>

namespace vemo::test {
namespace {

constexpr int rounds = 120;
constexpr size_t border = 64;
constexpr uint8_t border_byte = 0xA5;

enum class Texture { random, small, limits, lowest, highest, sparse, count };

}  // namespace

int32_t Trial::number(int32_t low, int32_t high) {
  // The span is taken in 64 bits, since high - low + 1 can exceed an int32_t.
  return static_cast<int32_t>(low + static_cast<int64_t>(random_() % (int64_t{high} - low + 1)));
}

int64_t Trial::next_value(int bits, bool is_signed) {
  // Drawn even for textures that ignore it, so that later numbers do not depend on the texture.
  const uint64_t noise = random_();
  // Keeps the top `bits` bits, with their sign if there is one. For 8 signed bits the limits
  // become -128 and 127.
  const auto cut = [&](uint64_t word) {
    return is_signed ? static_cast<int64_t>(word) >> (64 - bits) : static_cast<int64_t>(word >> (64 - bits));
  };
  const int64_t lowest = cut(is_signed ? uint64_t{1} << 63 : 0);
  const int64_t highest = cut(is_signed ? INT64_MAX : UINT64_MAX);
  switch (static_cast<Texture>(round_ % static_cast<int>(Texture::count))) {
    // The shift grows by 3 every six rounds and wraps at `bits`: rounds 1, 7 and 13 shift by 0, 3
    // and 6.
    case Texture::small: return cut(noise) >> (round_ / static_cast<int>(Texture::count) * 3 % bits);
    case Texture::limits: return noise & 1 ? lowest : highest;
    case Texture::lowest: return lowest;
    case Texture::highest: return highest;
    case Texture::sparse: return noise % 8 == 0 ? cut(noise) : 0;
    default: return cut(noise);
  }
}

void* Trial::new_array(size_t bytes) {
  Array& array = arrays_.emplace_back(Array{std::vector<uint8_t>(bytes + 3 * border, border_byte), 0, bytes});
  // The offset is 97 to 128, which aligns the array to 32 and leaves at least 64 border bytes on
  // both sides of it.
  array.offset = 2 * border - reinterpret_cast<uintptr_t>(array.storage.data()) % 32;
  std::fill_n(&array.storage[array.offset], bytes, 0);
  return &array.storage[array.offset];
}

void Trial::expect_same_as(const Trial& other) const {
  ASSERT_EQ(arrays_.size(), other.arrays_.size());
  ASSERT_FALSE(arrays_.empty()) << "nothing to compare";
  for (size_t i = 0; i < arrays_.size(); ++i) {
    const Array& array = arrays_[i];
    const uint8_t* begin = &array.storage[array.offset];
    const uint8_t* end = begin + array.size;
    const auto is_intact = [](uint8_t byte) { return byte == border_byte; };
    ASSERT_TRUE(std::all_of(begin - border, begin, is_intact) && std::all_of(end, end + border, is_intact))
        << "a write outside array " << i;
    const uint8_t* twin = &other.arrays_[i].storage[other.arrays_[i].offset];
    const uint8_t* mismatch = std::mismatch(begin, end, twin).first;
    ASSERT_TRUE(mismatch == end) << "array " << i << " differs at byte " << mismatch - begin;
  }
}

void expect_same_results(const char* name, const std::function<void(Trial&)>& first,
                         const std::function<void(Trial&)>& second) {
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(std::string(name) + ", round " + std::to_string(round));
    Trial a(round);
    Trial b(round);
    first(a);
    second(b);
    ASSERT_NO_FATAL_FAILURE(a.expect_same_as(b));
    // Each call checks only its own trial's borders, so the comparison runs both ways.
    ASSERT_NO_FATAL_FAILURE(b.expect_same_as(a));
  }
}

}  // namespace vemo::test
