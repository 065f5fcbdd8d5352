// The layout of a frame's samples between the stages of the decoder.
#pragma once

#include <array>
#include <cstdint>

namespace vemo::mpegaudio {

inline constexpr int max_channels = 2;
inline constexpr int subbands = 32;
inline constexpr int max_slots = 36;  // a time slot is one sample of each subband

// The kernels work on neighbouring slots, or subbands, side by side, and on up to this many at once.
inline constexpr int lanes = 8;
constexpr int whole_lanes(int count) { return (count + lanes - 1) / lanes * lanes; }

// One channel of a frame. Before the synthesis, [subband][slot] is a subband sample in Q27; after it,
// [j][slot] is the slot's j-th PCM sample in Q31. The columns beyond the frame's slots are scratch.
using SampleRow = std::array<int32_t, whole_lanes(max_slots)>;
using ChannelSamples = std::array<SampleRow, subbands>;
using FrameSamples = std::array<ChannelSamples, max_channels>;

}  // namespace vemo::mpegaudio
