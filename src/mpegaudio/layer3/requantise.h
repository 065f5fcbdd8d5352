// From a line's coded magnitude x and its band's exponent e to its value: x^(4/3) 2^(e/4), in Q27.
#pragma once

#include <array>
#include <cstdint>

namespace vemo::mpegaudio {

// Both saturate. The magnitude is at most 8,206.
int32_t zmp123d_requant(int magnitude, int exponent);
// The same for a magnitude of 1.
int32_t zmp123d_pow2q(int exponent);

// The values of the lines of a band that need no extra bits, for the Huffman loop to look up.
class SmallValues {
 public:
  static constexpr int magnitudes = 16;

  void set_exponent(int exponent);
  int32_t operator()(uint32_t magnitude, uint32_t is_negative) const {
    return values_[2 * magnitude + is_negative];
  }

 private:
  alignas(32) std::array<int32_t, 2 * magnitudes> values_;
};

}  // namespace vemo::mpegaudio
