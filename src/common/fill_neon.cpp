/*
 * Fills memory with NEON stores of 16 bytes, two to a group of 32. One template serves the three
 * pass sizes, with the pass length and prefetch distance fixed at compile time.
 */
#include <arm_neon.h>

#include "common/fill_kernels.h"

namespace vemo::fill::neon {
namespace {

template <int PassBytes, int PrefetchDistance = 0>
void store_passes(uint8_t* destination, uint32_t pattern, int passes) {
  const uint8x16_t lanes = vreinterpretq_u8_u32(vdupq_n_u32(pattern));
  for (; passes > 0; --passes) {
    for (int group = 0; group < PassBytes / 32; ++group, destination += 32) {
      // Near the end this address lies beyond the destination, which is harmless because a
      // prefetch is only a hint and does not fault.
      if constexpr (PrefetchDistance > 0) __builtin_prefetch(destination + PrefetchDistance);
      vst1q_u8(destination, lanes);
      vst1q_u8(destination + 16, lanes);
    }
  }
}

}  // namespace

void passes_of_128(uint8_t* destination, uint32_t pattern, int passes) {
  store_passes<128>(destination, pattern, passes);
}

void passes_of_64(uint8_t* destination, uint32_t pattern, int passes) {
  store_passes<64, 64>(destination, pattern, passes);
}

void passes_of_32(uint8_t* destination, uint32_t pattern, int passes) {
  store_passes<32, 32>(destination, pattern, passes);
}

}  // namespace vemo::fill::neon
