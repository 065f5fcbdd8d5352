/*
 * Scales lines by a shift and a Q28 gain, in lanes of whatever width with_lanes() supplies.
 */
#include <algorithm>

#include "aac/decoder/dequantise.h"
#include "common/lanes.h"

namespace vemo::aac::portable {

void zaacd_apply_sf(int exponent, int fraction, int count, int32_t* values) {
  with_lanes([=]<Lanes L>(L) {
    const bool vanishes = exponent < -32 || exponent > 31;
    const int32_t gain = vanishes ? 0 : zaacd_tbl_sf_gain[fraction];
    const int left = std::clamp(exponent, 0, 31);
    // An exponent of -32 shifts by 31, which leaves the same 0 or -1 and stays a valid count for
    // 32 bits.
    const int right = std::clamp(-exponent, 0, 31);
    const auto scaled = [&](const L& x) {
      return mul_wide(x << left >> right, gain).template narrowed<28>();
    };
    int i = 0;
    for (; i + lane_count <= count; i += lane_count) scaled(L::load(values + i)).store(values + i);
    // With 8 lanes, a count of 12 takes one full step and then this one.
    if (i < count) scaled(L::template load<4>(values + i)).template store<4>(values + i);
  });
}

}  // namespace vemo::aac::portable
