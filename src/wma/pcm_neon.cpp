/*
 * Saturates 32-bit planes to 16 bits and interleaves them, four samples of each channel at a time,
 * with a plain loop for the up to three that remain. The channel count is a template parameter, so
 * that each count gets its own store instructions, and the two public routines pick the instance
 * at run time. NEON can interleave at most four vectors in one store, so wider frames are written
 * one by one in two parts.
 */
#include <arm_neon.h>

#include <array>

#include "common/fixed_point.h"
#include "wma/pcm_kernels.h"

namespace vemo::wma::neon {
namespace {

// Stores one lane of each of up to four vectors side by side.
template <int Lane, int Count>
VEMO_INLINE void store_lane(int16_t* output, const int16x4_t* v) {
  if constexpr (Count == 1) vst1_lane_s16(output, v[0], Lane);
  if constexpr (Count == 2) vst2_lane_s16(output, (int16x4x2_t{v[0], v[1]}), Lane);
  if constexpr (Count == 3) vst3_lane_s16(output, (int16x4x3_t{v[0], v[1], v[2]}), Lane);
  if constexpr (Count == 4) vst4_lane_s16(output, (int16x4x4_t{v[0], v[1], v[2], v[3]}), Lane);
}

// For 5 to 8 channels, as the second store must have one to four lanes. With 6 channels, lane 2
// starts at output 12: four samples go to 12 to 15 and two to 16 and 17.
template <int Lane, int Channels>
VEMO_INLINE void store_wide_frame(int16_t* output, const int16x4_t* v) {
  store_lane<Lane, 4>(output + Lane * Channels, v);
  store_lane<Lane, Channels - 4>(output + Lane * Channels + 4, v + 4);
}

template <int Channels>
VEMO_INLINE void store_four_frames(int16_t* output, const int16x4_t* v) {
  if constexpr (Channels == 1) vst1_s16(output, v[0]);
  if constexpr (Channels == 2) vst2_s16(output, (int16x4x2_t{v[0], v[1]}));
  if constexpr (Channels == 3) vst3_s16(output, (int16x4x3_t{v[0], v[1], v[2]}));
  if constexpr (Channels == 4) vst4_s16(output, (int16x4x4_t{v[0], v[1], v[2], v[3]}));
  if constexpr (Channels > 4) {
    store_wide_frame<0, Channels>(output, v);
    store_wide_frame<1, Channels>(output, v);
    store_wide_frame<2, Channels>(output, v);
    store_wide_frame<3, Channels>(output, v);
  }
}

template <int Channels>
void interleave(const int32_t* const* planes, int count, int16_t* output) {
  std::array<const int32_t*, Channels> next;
  std::copy_n(planes, Channels, next.begin());
  for (; count >= 4; count -= 4, output += 4 * Channels) {
    int16x4_t samples[Channels];
    // The narrowing saturates, so 40000 becomes 32767, just as in the loop for the rest.
    for (int c = 0; c < Channels; next[c++] += 4) samples[c] = vqmovn_s32(vld1q_s32(next[c]));
    store_four_frames<Channels>(output, samples);
  }
  // The pointers have moved along with the vectors, so `i` starts at 0 again. Of 10 samples, 8 are
  // done above and 2 here.
  for (int i = 0; i < count; ++i) {
    for (const int32_t* plane : next) *output++ = saturate<int16_t>(plane[i]);
  }
}

}  // namespace

void zwmad_recon_core_std(const int32_t* const* planes, int count, int channels, int16_t* output) {
  (channels == 2 ? interleave<2> : interleave<1>)(planes, count, output);
}

void zwmad_recon_core_pro(const int32_t* const* planes, int count, int channels, int16_t* output) {
  static constexpr std::array routines = {interleave<1>, interleave<2>, interleave<3>, interleave<4>,
                                          interleave<5>, interleave<6>, interleave<7>, interleave<8>};
  // The channel count picks the routine directly and must lie from 1 to 8.
  routines[channels - 1](planes, count, output);
}

}  // namespace vemo::wma::neon
