// The side information of a layer III frame (ISO/IEC 11172-3 and 13818-3, 2.4.1.7).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "common/mpeg_header.h"
#include "mpegaudio/layer3/granule.h"

namespace vemo::mpegaudio {

struct SideInfo {
  int main_data_begin;  // how many bytes before this frame's own its main data starts
  int main_data_bits;
  int granule_count;
  std::array<uint32_t, max_channels> scfsi;
  std::array<std::array<GranuleInfo, max_channels>, 2> granules;
};

constexpr size_t side_info_size(MpegHeader header) {
  if (header.is_mpeg1()) return header.channels() == 2 ? 32 : 17;
  return header.channels() == 2 ? 17 : 9;
}

constexpr bool is_joint_stereo(MpegHeader header) { return header.mode() == MpegHeader::Mode::joint_stereo; }
constexpr bool uses_ms_stereo(MpegHeader header) {
  return is_joint_stereo(header) && header.mode_extension() & 2;
}
constexpr bool uses_intensity(MpegHeader header) {
  return is_joint_stereo(header) && header.mode_extension() & 1;
}

// MPEG-2 codes the scale factors of such a channel, which are intensity positions, in a way of their own.
constexpr bool is_intensity_channel(MpegHeader header, int channel) {
  return channel == 1 && header.mode_extension() & 1;
}

// False when the side information is invalid.
[[nodiscard]] bool zmp123d_vld_sinfo(MpegHeader header, Bytes bytes, SideInfo& side);

}  // namespace vemo::mpegaudio
