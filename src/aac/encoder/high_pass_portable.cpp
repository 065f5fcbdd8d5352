/*
 * Runs the filter in plain integers and carries both state words over to the next call, so
 * successive frames are filtered as one signal.
 */
#include "aac/encoder/high_pass.h"
#include "aac/syntax.h"
#include "common/fixed_point.h"

namespace vemo::aac::portable {

void zaace_hpf(int32_t* state, const int16_t* input, int16_t* output) {
  using namespace high_pass;
  int32_t first = state[0];
  int32_t second = state[1];
  for (int i = 0; i < frame_length; ++i) {
    const int32_t x = input[i];
    const int32_t y = wrap_add(first, mul_shift<31>(b0, x));
    // Only the stored sample wraps to 16 bits; the feedback below uses the whole y.
    output[i] = static_cast<int16_t>(y);
    first = wrap_add(second, static_cast<int32_t>((mul_wide(b1, x) + mul_wide(a1, y)) >> 31));
    second = static_cast<int32_t>((mul_wide(b0, x) + mul_wide(a2, y)) >> 31);
  }
  state[0] = first;
  state[1] = second;
}

}  // namespace vemo::aac::portable
