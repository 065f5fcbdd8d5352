#include <algorithm>

#include "aac/decoder/dequantise.h"
#include "common/fixed_point.h"

namespace vemo::aac::portable {

VEMO_CLONED void zaacd_apply_sf(int exponent, int fraction, int count, int32_t* values) {
  const bool vanishes = exponent < -32 || exponent > 31;
  const int32_t gain = vanishes ? 0 : zaacd_tbl_sf_gain[fraction];
  const int left = std::clamp(exponent, 0, 31);
  const int right = std::clamp(-exponent, 0, 31);
  for (int i = 0; i < count; ++i) values[i] = mul_shift<28>(values[i] << left >> right, gain);
}

}  // namespace vemo::aac::portable
