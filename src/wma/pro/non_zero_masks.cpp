/*
 * Tracks which bins have been coded, one bit mask for each mask group, and works out which
 * channels the transforms tie together. New channel groups rebuild the dependencies, and a group's
 * mask must be selected before bins are set, because they are written through `current`. The
 * simple form picks the mask by dependency group, the tiled forms by channel.
 */
#include "wma/pro/non_zero_masks.h"

#include "wma/channel_ext/channel_ext.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::pro {
namespace {

// Gives the members, and all that depend on them already, the smallest id among them.
void merge_group(NonZeroMasks& masks, const zwmadp_ch_grp& group, int fresh_id) {
  // Collects the ids that members already have. Members with ids 0 and 2 give 0b101, and each
  // channel that holds either id then takes 0. The group count does not go down, so a later fresh
  // id cannot clash with one in use.
  uint32_t ids = 0;
  for (int c = 0; c < max_channels; ++c) {
    if (const int id = masks.dependencies[c].group_id; group.has(c) && id >= 0) ids |= 1U << id;
  }
  if (ids == 0) ++masks.dependency_group_count;
  for (int c = 0; c < max_channels; ++c) {
    int& id = masks.dependencies[c].group_id;
    if (group.has(c) || (id >= 0 && (ids >> id & 1))) id = ids == 0 ? fresh_id : std::countr_zero(ids);
  }
}

int mask_group_of(const zwmadp_plus_state& plus, int channel, bool own) {
  // A channel without a dependency group has id -1 and so shares mask 0.
  if (plus.options.fex_v1) return own ? 0 : plus.masks.dependencies[channel].group_id + 1;
  if (plus.tables.switches.keep_channel_groups) return channel;
  return std::max(channel_ext::zwmadp_chex_get_fex_ch(plus, channel), 0);
}

}  // namespace

Status allocate_non_zero_masks(zwmadp_plus_state& plus) {
  NonZeroMasks& masks = plus.masks;
  const int channels = std::max(plus.audio.stream.channels, plus.audio.decoded_layout.count);
  masks.group_count = plus.options.fex_v1 ? channels / 2 + 1 : channels;
  if (!masks.bytes.allocate(masks.group_count * plus.audio.stream.frame_size / 4)) return Status::no_memory;
  masks.current = masks.bytes.data();
  return Status::ok;
}

void zwmadp_freq_ex_set_ch_dep_grp(zwmadp_plus_state& plus, const ChannelGroups& groups) {
  NonZeroMasks& masks = plus.masks;
  masks.ch_grps = groups;
  masks.dependencies.fill({});
  masks.dependency_group_count = 0;
  for (const zwmadp_ch_grp& group : groups.in_use()) {
    if (plus.options.plus_v2) {
      // The lowest member is free as an id here: a group that had used it would have given that
      // channel an id.
      merge_group(masks, group, std::countr_zero(group.members));
    } else if (group.transform != GroupTransform::identity) {
      merge_group(masks, group, masks.dependency_group_count);
    }
  }
  if (!plus.options.plus_v2) return;
  for (const int c : plus.audio.subframe.channels()) zwmadp_set_ch_dep_mask(masks, c);
}

void zwmadp_set_ch_dep_mask(NonZeroMasks& masks, int channel) {
  ChannelDependencies& own = masks.dependencies[channel];
  own.channels = own.groups = 0;
  for (int index = 0; index < masks.ch_grps.ch_grp_count; ++index) {
    const zwmadp_ch_grp& group = masks.ch_grps.ch_grps[index];
    if (!group.has(channel)) continue;
    own.channels |= 1 << channel;
    if (group.transform == GroupTransform::identity) continue;
    own.channels |= group.members;
    own.groups |= 1 << index;
  }
}

void zwmadp_freq_ex_zero_non_zero_mask(NonZeroMasks& masks) {
  std::ranges::fill(masks.bytes, 0);
  masks.ready = 0;
  masks.merged = false;
}

void zwmadp_freqex_set_group(zwmadp_plus_state& plus, int channel, bool own, bool half) {
  NonZeroMasks& masks = plus.masks;
  const int mask_bytes = plus.audio.stream.frame_size / 8;
  masks.group = mask_group_of(plus, channel, own);
  // Half-resolution masks follow all the full ones: with frames of 2048 and 2 groups, that of
  // group 1 starts at byte 512 + 128 = 640.
  masks.current = &masks.bytes[half ? masks.group_count * mask_bytes + masks.group * mask_bytes / 2
                                    : masks.group * mask_bytes];
}

}  // namespace vemo::wma::pro
