// The masks of Pro: sent whole once in a frame, and then carried from subframe to subframe or updated.
#pragma once

#include <array>
#include <cstdint>

#include "wma/audio.h"
#include "wma/bit_input.h"

namespace vemo::wma::pro {

struct ChannelMask {
  Mask sent;             // the latest from the stream; its size is 0 if there never was one
  Mask resampled;        // the same in the bands of the current subframe
  bool present = false;  // one has been sent in this frame
  bool is_new = false;   // ... and by the current subframe
  int step = 1;          // dB for each unit

  Mask& active() { return is_new ? sent : resampled; }
  const Mask& active() const { return is_new ? sent : resampled; }

  void begin_frame() { *this = {.sent = {.sfrm_size = sent.sfrm_size}, .resampled = {}}; }
};

// [to][from][b]: the band of size level `from` that holds the centre of band b of level `to`.
using ResampleMap = std::array<std::array<std::array<uint8_t, max_bands>, max_size_levels>, max_size_levels>;

void zwmadp_init_bark_resample_matrix(const StreamParams& stream, ResampleMap& map);

// Carries a channel's mask, if it has one, over to the current subframe.
void zwmadp_prep_resamp_mask_v3_ch(const zwmad_audio_obj& audio, const ResampleMap& map, ChannelMask& mask);

// One element. Unless the mask `is_due`, a flag tells whether there is one.
Status read_mask(const Subframe& subframe, bool is_due, ChannelMask& mask, BitInput& bits);

}  // namespace vemo::wma::pro
