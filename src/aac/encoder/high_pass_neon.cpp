#include <arm_neon.h>

#include "aac/encoder/high_pass.h"
#include "aac/syntax.h"

namespace vemo::aac::neon {

// The recursion allows one sample at a time; the two lanes hold the two words of the state.
void zaace_hpf(int32_t* state, const int16_t* input, int16_t* output) {
  using namespace high_pass;
  const int32x2_t forward = {b1, b0};
  const int32x2_t feedback = {a1, a2};
  int32x2_t delayed = vld1_s32(state);
  for (int i = 0; i < frame_length; ++i) {
    const int32x2_t x = vget_low_s32(vmovl_s16(vld1_dup_s16(input + i)));
    const int32x2_t y = vadd_s32(delayed, vqdmulh_lane_s32(x, forward, 1));  // in lane 0
    vst1_lane_s16(output + i, vreinterpret_s16_s32(y), 0);
    const int64x2_t products = vmlal_lane_s32(vmull_s32(forward, x), feedback, y, 0);
    delayed = vadd_s32(vext_s32(delayed, vdup_n_s32(0), 1), vshrn_n_s64(products, 31));
  }
  vst1_s32(state, delayed);
}

}  // namespace vemo::aac::neon
