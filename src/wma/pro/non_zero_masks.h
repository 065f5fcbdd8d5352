// Which coefficients the core has coded, and which channels depend on each other for it. The layers fill the
// holes between them.
#pragma once

#include <array>
#include <cstdint>

#include "common/memory.h"
#include "wma/pro/channel_groups.h"

namespace vemo::wma::pro {

struct zwmadp_plus_state;

struct ChannelDependencies {
  int group_id = -1;     // of its dependency group, if any
  uint8_t channels = 0;  // bit c when a transform joins it with channel c
  uint8_t groups = 0;    // bit g when channel group g does so
};

// Bin k of a mask is bit k % 8 of its byte k / 8.
inline bool has_bin(const uint8_t* mask, int bin) { return mask[bin >> 3] >> (bin & 7) & 1; }
inline void set_bin(uint8_t* mask, int bin) { mask[bin >> 3] |= 1 << (bin & 7); }

struct NonZeroMasks {
  ChannelGroups ch_grps;  // those of the core, or of base-plus when it stands in for the core
  std::array<ChannelDependencies, max_channels> dependencies;
  int dependency_group_count = 0;

  // A mask as long as a frame for each mask group, and then as much again for masks of half the resolution.
  Buffer<uint8_t> bytes;
  int group_count = 0;
  int group = 0;
  uint8_t* current = nullptr;

  // What frequency extension has made of them in this subframe.
  uint32_t ready = 0;  // bit g for group g
  bool merged = false;
};

Status allocate_non_zero_masks(zwmadp_plus_state& plus);

// Takes over the channel groups, and joins the channels that their transforms mix into dependency groups.
void zwmadp_freq_ex_set_ch_dep_grp(zwmadp_plus_state& plus, const ChannelGroups& groups);
// Rebuilds the two bit sets of one channel's dependencies.
void zwmadp_set_ch_dep_mask(NonZeroMasks& masks, int channel);

void zwmadp_freq_ex_zero_non_zero_mask(NonZeroMasks& masks);

// Makes a channel's mask the current one. `own` is for the simple form: the mask of no dependency group.
void zwmadp_freqex_set_group(zwmadp_plus_state& plus, int channel, bool own = false, bool half = false);

inline void zwmadp_freqex_set_non_zero_mask(NonZeroMasks& masks, int bin) { set_bin(masks.current, bin); }

}  // namespace vemo::wma::pro
