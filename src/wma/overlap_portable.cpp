/*
 * Does the transition loops without platform intrinsics of its own. The in-place overlaps go
 * through finish_samples, which handles a group of lanes at once and drops the fraction bits; the
 * loops between buffers and the window loop go sample by sample, and their overlaps keep those
 * bits. All pair position i from the start of a transition with its mirror image from the end.
 */
#include "wma/overlap_kernels.h"
#include "wma/rotation_lanes.h"

namespace vemo::wma::portable {
namespace {

// The earlier sample is the imaginary part, the later one the real part.
VEMO_INLINE Point overlap(int32_t a, int32_t b, Rotations window, int i) {
  return turn_back<Rounding::down>({b, a}, window.cos[i], window.sin[i]);
}

// `Width` samples from `i` on, and those that mirror them.
template <Lanes L, int Width>
VEMO_INLINE void finish_samples(int32_t* boundary, int half, Rotations window, int i) {
  int32_t* before = boundary - half + i;
  // The group that mirrors `before`, in memory order: for half = 8, Width = 4 and i = 0 it starts
  // at boundary[4], and reversing puts boundary[7] in the first lane.
  int32_t* after = boundary + half - Width - i;
  const Complex8<L> z = {L::template load<Width>(after).reversed(), L::template load<Width>(before)};
  const auto [later, earlier] = turn_back<Rounding::down, 32>(z, L::template load<Width>(window.cos + i),
                                                              L::template load<Width>(window.sin + i));
  (earlier >> (coef_frac_bits - 1)).template store<Width>(before);
  (later >> (coef_frac_bits - 1)).reversed().template store<Width>(after);
}

}  // namespace

void zwmad_ola_mono(int32_t* boundary, int half, Rotations window) {
  with_lanes([=]<Lanes L>(L) {
    int i = 0;
    for (; i + lane_count <= half; i += lane_count) finish_samples<L, lane_count>(boundary, half, window, i);
    // One narrower step takes what is left, which covers it exactly when half is a multiple of
    // lane_count / 2.
    if (i < half) finish_samples<L, lane_count / 2>(boundary, half, window, i);
  });
}

void zwmad_ola_stereo(int32_t* first_boundary, int32_t* second_boundary, int half, Rotations window) {
  zwmad_ola_mono(first_boundary, half, window);
  zwmad_ola_mono(second_boundary, half, window);
}

void zwmad_ola_v3_dct_no_flip_loop(const int32_t* previous, const int32_t* current, int32_t* boundary,
                                   int half, Rotations window) {
  for (int i = 0; i < half; ++i) {
    // Inputs and outputs run in opposite directions here, so in place an early step would
    // overwrite values that a later one reads.
    const auto [later, earlier] = overlap(previous[half - 1 - i], current[i], window, i);
    boundary[i - half] = earlier.value;
    boundary[half - 1 - i] = later.value;
  }
}

void zwmad_ola_v3_dct_flip_loop(const int32_t* previous, const int32_t* current, int32_t* boundary, int half,
                                Rotations window) {
  for (int i = 0; i < half; ++i) {
    // Both values are read before either is written, and in place they are the same two positions.
    const auto [later, earlier] = overlap(previous[i], current[half - 1 - i], window, i);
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
