/*
 * Scales four lines at a time by a vector shift, which goes right for negative exponents, and a
 * Q28 gain.
 */
#include <algorithm>

#include "aac/decoder/dequantise.h"
#include "aac/neon_lanes.h"

namespace vemo::aac::neon {

// The exponent is limited because the shift instruction reads just the low byte of its count: 256
// would shift by 0.
void zaacd_apply_sf(int exponent, int fraction, int count, int32_t* values) {
  // A shift left by 32 gives zeros.
  const int32x4_t shift = vdupq_n_s32(exponent < -32 ? 32 : std::min(exponent, 32));
  const int32x4_t gain = vdupq_n_s32(zaacd_tbl_sf_gain[fraction]);
  for (const int32_t* end = values + count; values < end; values += 4) {
    vst1q_s32(values, narrow<28>(mul_wide(vshlq_s32(vld1q_s32(values), shift), gain)));
  }
}

}  // namespace vemo::aac::neon
