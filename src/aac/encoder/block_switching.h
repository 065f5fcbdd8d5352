// The choice between long and short windows, made one frame ahead.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "aac/encoder/coded_channel.h"

namespace vemo::aac::encoder {

// The latest three frames of one channel. The older two are transformed now.
using History = std::array<int16_t, 3 * frame_length>;

struct TransientDetector {
  static constexpr int levels = 4;  // a frame is looked at in 2, 4, 8 and 16 segments

  std::array<int32_t, 2> filter;
  std::array<int32_t, levels> last_peaks;  // of the previous frame's last segments
};

// Whether the high frequencies of 1,024 samples rise steeply from one segment to the next.
bool zaace_transient_detect(TransientDetector& detector, const int16_t* samples);

struct BlockSwitch {
  std::array<TransientDetector, max_channels> detectors;
  WindowSequence planned;  // for the next frame, unless an attack follows it
};

// The window sequence of the frame that is transformed now. All channels share it.
WindowSequence zaace_blksw(BlockSwitch& state, std::span<const History> histories);

}  // namespace vemo::aac::encoder
