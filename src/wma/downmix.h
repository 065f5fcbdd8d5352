// Mixing channels: as a Pro frame asks, and to the layout that the caller asks for.
#pragma once

#include <array>
#include <cstdint>

#include "wma/frame_header.h"
#include "wma/sample_store.h"

namespace vemo::wma {

// Applies the frame's mixing matrix, if it has one, in place; the previous frame's fades into it.
void zwmad_dnmix_fade(const FrameHeader& frame, const Planes& planes, int channels, int count);

inline constexpr int known_speakers = 11;

template <typename T>
using SpeakerMatrix = std::array<std::array<T, known_speakers>, known_speakers>;  // [to][from]

struct DownmixMatrix {
  int from_channels = 0;
  int to_channels = 0;
  SpeakerMatrix<int32_t> gains{};  // Q23
};

// Pans each speaker between the two that enclose it; the loudest row sums to 1. For layouts of known speakers
// without the LFE.
SpeakerMatrix<float> zwmad_dnmix_by_angles(ChannelLayout from, ChannelLayout to);

Status zwmad_init_ch_dnmix(DownmixMatrix& matrix, ChannelLayout from, ChannelLayout to);

// In place, on `count` interleaved frames with samples of 2 or 3 bytes.
void apply_downmix(const DownmixMatrix& matrix, uint8_t* frames, int bytes, int count);

}  // namespace vemo::wma
