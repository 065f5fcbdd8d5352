// The polyphase filter bank, which turns 32 subband samples into 32 PCM samples (ISO/IEC 11172-3, 2.4.3.2).
//
// The standard's vector V of 64 values is the 32-point DCT of a slot, mirrored and negated, so only the DCT
// is kept. It is kept with time running along the rows: the kernels then compute neighbouring slots side by
// side, and the window is a filter along two rows.
#pragma once

#include <array>
#include <cstdint>

#include "mpegaudio/samples.h"

namespace vemo::mpegaudio {

inline constexpr int window_taps = 16;  // a PCM sample depends on this many slots

// [n][window_taps + slot] is the n-th DCT value of a slot of this frame (Q27). Earlier slots come before.
using DctRow = std::array<int32_t, window_taps + whole_lanes(max_slots)>;
using DctHistory = std::array<DctRow, subbands>;

// One channel.
class Synthesis {
 public:
  // Replaces the subband samples of `slots` slots with PCM.
  void zmp123d_sf_run(ChannelSamples& samples, int slots);
  void clear() { history_ = {}; }

 private:
  alignas(32) DctHistory history_{};
};

}  // namespace vemo::mpegaudio
