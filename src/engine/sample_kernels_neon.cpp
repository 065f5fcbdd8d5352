/*
 * Sums squares and picks first channels with NEON, in blocks of 32 samples and 8 pairs; plain
 * loops finish what is left.
 */
#include <arm_neon.h>

#include "engine/sample_kernels.h"

namespace vemo::engine::neon {

uint64_t sum_of_squares(const int16_t* samples, int count) {
  const int16_t* const end = samples + count;
  uint64x2_t sums = vdupq_n_u64(0);
  // For 100 samples, three blocks cover 96 and the scalar loop below adds the last 4.
  for (int blocks = count / 32; blocks > 0; --blocks) {
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i, samples += 8) {
      const int16x8_t lanes = vld1q_s16(samples);
      const int32x4_t low = vmull_s16(vget_low_s16(lanes), vget_low_s16(lanes));
      // Two squares are at most 2^31, which fits an unsigned lane.
      sums = vpadalq_u32(sums,
                         vreinterpretq_u32_s32(vmlal_s16(low, vget_high_s16(lanes), vget_high_s16(lanes))));
    }
  }
  uint64_t sum = vgetq_lane_u64(sums, 0) + vgetq_lane_u64(sums, 1);
  for (; samples < end; ++samples) sum += *samples * *samples;
  return sum;
}

void keep_first_of_two(const int16_t* pairs, int count, int16_t* samples) {
#pragma GCC unroll 4
  // Sixteen values are loaded before eight are stored, and writing never overtakes reading, so
  // this works in place.
  for (int blocks = count / 8; blocks > 0; --blocks, pairs += 16, samples += 8) {
    vst1q_s16(samples, vld2q_s16(pairs).val[0]);
  }
  for (int i = 0; i < count % 8; ++i) samples[i] = pairs[2 * i];
}

}  // namespace vemo::engine::neon
