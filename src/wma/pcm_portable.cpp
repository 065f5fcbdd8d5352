/*
 * Does the same work as the NEON routines in plain loops: saturate to 16 bits and interleave. The
 * pro routine leaves one or two channels to the standard one.
 */
#include "common/fixed_point.h"
#include "wma/pcm_kernels.h"

namespace vemo::wma::portable {

VEMO_CLONED void zwmad_recon_core_std(const int32_t* const* planes, int count, int channels,
                                      int16_t* output) {
  const int32_t* left = planes[0];
  // Any count other than 2 is taken as mono, and only the first plane is read.
  if (channels != 2) {
    for (int i = 0; i < count; ++i) output[i] = saturate<int16_t>(left[i]);
    return;
  }
  const int32_t* right = planes[1];
  for (int i = 0; i < count; ++i) {
    output[2 * i] = saturate<int16_t>(left[i]);
    output[2 * i + 1] = saturate<int16_t>(right[i]);
  }
}

void zwmad_recon_core_pro(const int32_t* const* planes, int count, int channels, int16_t* output) {
  if (channels <= 2) return zwmad_recon_core_std(planes, count, channels, output);
  for (int c = 0; c < channels; ++c) {
    // Goes channel by channel in strides: with 6 channels, sample 2 of channel 3 lands at 15.
    for (int i = 0; i < count; ++i) output[i * channels + c] = saturate<int16_t>(planes[c][i]);
  }
}

}  // namespace vemo::wma::portable
