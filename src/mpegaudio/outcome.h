#pragma once

#include <cstdint>

namespace vemo::mpegaudio {

// How the decoding of a frame's audio data ended.
enum class Outcome : uint8_t {
  decoded,
  main_data_missing,  // no error: the frame needs bytes of frames that were never seen, or not yet
  reservoir_full,
  bad_side_info,
  overrun,  // the frame describes more data than it holds
};

}  // namespace vemo::mpegaudio
