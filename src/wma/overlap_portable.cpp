#include "wma/overlap_kernels.h"
#include "wma/rotation.h"

namespace vemo::wma::portable {
namespace {

// The earlier sample is the imaginary part, the later one the real part.
template <int Shift>
VEMO_INLINE Point overlap(int32_t a, int32_t b, Rotations window, int i) {
  return turn_back<Rounding::down, Shift>({b, a}, window.cos[i], window.sin[i]);
}

VEMO_INLINE void finish_transition(int32_t* __restrict before, int32_t* __restrict after, int half,
                                   Rotations window) {
  for (int i = 0; i < half; ++i) {
    const auto [later, earlier] = overlap<32>(before[i], after[half - 1 - i], window, i);
    before[i] = earlier.value >> (coef_frac_bits - 1);
    after[half - 1 - i] = later.value >> (coef_frac_bits - 1);
  }
}

}  // namespace

VEMO_CLONED void zwmad_ola_mono(int32_t* boundary, int half, Rotations window) {
  finish_transition(boundary - half, boundary, half, window);
}

void zwmad_ola_stereo(int32_t* first_boundary, int32_t* second_boundary, int half, Rotations window) {
  zwmad_ola_mono(first_boundary, half, window);
  zwmad_ola_mono(second_boundary, half, window);
}

void zwmad_ola_v3_dct_no_flip_loop(const int32_t* previous, const int32_t* current, int32_t* boundary,
                                   int half, Rotations window) {
  for (int i = 0; i < half; ++i) {
    const auto [later, earlier] = overlap<31>(previous[half - 1 - i], current[i], window, i);
    boundary[i - half] = earlier.value;
    boundary[half - 1 - i] = later.value;
  }
}

void zwmad_ola_v3_dct_flip_loop(const int32_t* previous, const int32_t* current, int32_t* boundary, int half,
                                Rotations window) {
  for (int i = 0; i < half; ++i) {
    const auto [later, earlier] = overlap<31>(previous[i], current[half - 1 - i], window, i);
    boundary[i - half] = earlier.value;
    boundary[half - 1 - i] = later.value;
  }
}

void zwmad_app_win_loop(int32_t* boundary, int half, const int32_t* before, const int32_t* after) {
  for (int i = 0; i < half; ++i) {
    boundary[i - half] = mul_shift<31>(boundary[i - half], before[i]);
    boundary[half - 1 - i] = mul_shift<31>(boundary[half - 1 - i], after[i]);
  }
}

}  // namespace vemo::wma::portable
