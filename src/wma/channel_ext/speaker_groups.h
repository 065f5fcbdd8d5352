// The pairs of speakers that channel extension makes from one signal.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "wma/pro/plus_state.h"

namespace vemo::wma::channel_ext {

struct SpeakerGroups {
  int count = 0;
  std::array<uint32_t, max_channels> channel_masks{};  // bit c for channel c

  std::span<const uint32_t> masks() const { return std::span(channel_masks).first(count); }
};

SpeakerGroups zwmadp_chex_ch_grp_masks(ChannelLayout layout);

// The channels that take frequency extension in the current tile. Frequency extension fills it in, and
// zwmadp_chex_tile_init leaves one channel of each speaker group.
struct FexChannels {
  uint32_t coded = 0;  // bit c for channel c
  int count = 0;
  bool some_coded = false;
};

Status zwmadp_chex_tile_init(pro::zwmadp_plus_state& plus);

// The channel whose frequency extension a channel follows, or -1.
int zwmadp_chex_get_fex_ch(const pro::zwmadp_plus_state& plus, int channel);

}  // namespace vemo::wma::channel_ext
