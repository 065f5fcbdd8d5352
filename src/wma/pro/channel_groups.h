// Which channels of a Pro subframe are coded together, and how.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "wma/audio.h"
#include "wma/bit_input.h"

namespace vemo::wma::pro {

enum class GroupTransform : uint8_t {
  identity,
  sum_difference,  // of two channels
  default_matrix,  // of three or more: the cross-channel IDCT of that size
  rotations,       // the only one that is not predefined
};

struct zwmadp_ch_grp {
  int count = 0;
  uint8_t members = 0;  // bit c for channel c
  uint8_t pass = 0;     // groups of pass 1 are undone before those of pass 0
  GroupTransform transform = GroupTransform::identity;
  uint32_t bands = UINT32_MAX;  // bit b when the transform applies to band b

  // For GroupTransform::rotations.
  std::array<int8_t, max_channels*(max_channels - 1) / 2> angles{};  // in steps of pi / 64
  std::array<bool, max_channels> is_positive{};

  // count x count, row by row, Q30. The syntax leaves it zero, for the channel transform to build.
  std::array<int32_t, max_channels * max_channels> matrix{};

  bool has(int channel) const { return members >> channel & 1; }
  bool applies_to(int band) const { return bands >> band & 1; }
};

struct ChannelGroups {
  std::array<zwmadp_ch_grp, max_channels> ch_grps;
  int ch_grp_count = 0;

  std::span<zwmadp_ch_grp> in_use() { return std::span(ch_grps).first(ch_grp_count); }
  std::span<const zwmadp_ch_grp> in_use() const { return std::span(ch_grps).first(ch_grp_count); }
};

// One element.
Status read_channel_groups(const zwmad_audio_obj& audio, ChannelGroups& groups, BitInput& bits);

}  // namespace vemo::wma::pro
