/*
 * Keeps each channel's recent samples in one sliding plane, from which the tiles take their
 * windows. A frame begins by sliding the planes; each subframe is then given its place,
 * transformed there and overlapped with the one before.
 */
#include "wma/channel_ext/core_samples.h"

#include <algorithm>

namespace vemo::wma::channel_ext {

void CoreSamples::clear() { std::ranges::fill(samples_, 0); }

void CoreSamples::begin_frame() {
  for (int c = 0; c < audio_.stream.channels; ++c) {
    // Drops the oldest frame and keeps a frame and a half as history. Copying forwards is right,
    // as the target lies ahead of the source.
    int32_t* plane = &samples_[c * stride()];
    std::copy(plane + frame_, plane + stride(), plane);
  }
}

void CoreSamples::zwmadp_init_sub_frm_tiling_info() {
  for (const int c : audio_.subframe.channels()) audio_.ch_info[c].coef = at(c, audio_.subframe.start);
}

Status CoreSamples::zwmadp_chex_subfrm_recon(int channel) {
  const Subframe& subframe = audio_.subframe;
  const zwmad_ch_info& info = audio_.ch_info[channel];
  int32_t* unfinished = info.coef - info.prev_size_adj / 2;
  // The second half still waits for the next subframe's overlap: a start of 1024 and a size of 512
  // finish the samples up to 1280.
  decoded_ends_[channel] = subframe.start + subframe.size / 2;
  return zwmad_ola_v3(audio_.transform, subframe.overlap, {.dct = true, .dst = false, .flip = true},
                      {unfinished, nullptr, info.prev_size_adj}, {info.coef, nullptr, subframe.size_adj},
                      unfinished);
}

void CoreSamples::zwmadp_chex_get_smpl_frm_pcm_buf(int channel, const zwmadp_chex_tile& tile,
                                                   int32_t* output) {
  const int begin = tile.start - tile.size / 2;
  // The lower limit keeps the copy from running backwards when nothing in the window is finished.
  const int end = std::clamp(decoded_ends_[channel], begin, begin + 2 * tile.size);
  int32_t* copied = std::copy(at(channel, begin), at(channel, end), output);
  std::fill(copied, output + (2 * tile.size >> audio_.stream.rate_shift), 0);
}

}  // namespace vemo::wma::channel_ext
