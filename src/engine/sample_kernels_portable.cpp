#include <algorithm>
#include <array>

#include "common/bytes.h"
#include "engine/sample_kernels.h"

namespace vemo::engine::portable {

// With a sample split into its bytes, s * s = 256 * s * high + s * low. Both products are below 2^23, so a
// short run of them adds up in 32 bits, which is the dot product that every vector unit has an instruction
// for.
VEMO_CLONED uint64_t sum_of_squares(const int16_t* samples, int count) {
  constexpr int run = 256;
  int64_t sum = 0;
  int i = 0;
  for (; i + run <= count; i += run) {
    int32_t by_high = 0;
    int32_t by_low = 0;
    for (int j = 0; j < run; ++j) {
      const int16_t sample = samples[i + j];
      by_high += sample * static_cast<int16_t>(sample >> 8);
      by_low += sample * static_cast<int16_t>(sample & 0xFF);
    }
    sum += int64_t{by_high} * 256 + by_low;
  }
  for (; i < count; ++i) sum += samples[i] * samples[i];
  return sum;
}

// Through a small block, because a compiler will not vectorise a loop whose input and output may overlap.
// Whole pairs are loaded, or it would spare the last value of the block with scalar code.
VEMO_CLONED void keep_first_of_two(const int16_t* pairs, int count, int16_t* samples) {
  std::array<int16_t, 32> block;
  int i = 0;
  for (; i + std::ssize(block) <= count; i += block.size()) {
    for (int j = 0; j < std::ssize(block); ++j)
      block[j] = static_cast<int16_t>(load_le<int32_t>(pairs + 2 * (i + j)));
    std::copy(block.begin(), block.end(), samples + i);
  }
  for (; i < count; ++i) samples[i] = pairs[2 * i];
}

}  // namespace vemo::engine::portable
