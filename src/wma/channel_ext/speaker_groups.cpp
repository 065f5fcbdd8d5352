/*
 * Sorts the channels of a layout into groups that share one coded signal, and reduces the
 * frequency-extension channels to one leader in a group. The groups are bit masks of channel
 * numbers, not of speakers. They are built from the layout, and both the per-tile setup and the
 * channel lookup read them from the shared state.
 */
#include "wma/channel_ext/speaker_groups.h"

#include "wma/channel_ext/channel_ext.h"

namespace vemo::wma::channel_ext {
namespace {

// Front, centre, low frequency, back, front of centre, side, top front, top back.
constexpr uint32_t speaker_pairs[] = {0x3, 0x104, lfe_speaker, 0x30, 0xC0, 0x600, 0x5000, 0x28000};

uint32_t lowest_bit(uint32_t bits) { return bits & (0 - bits); }

void zwmadp_chex_add_pair(SpeakerGroups& groups, ChannelLayout layout, uint32_t speakers) {
  uint32_t channels = 0;
  uint32_t left = layout.mask;
  // Channels are numbered by the set bits of the layout, from the lowest. With layout 0x33 the
  // speakers 0x30 are channels 2 and 3, so the mask is 0xC.
  for (int c = 0; c < layout.count; ++c, left &= left - 1) {
    if (lowest_bit(left) & speakers) channels |= 1U << c;
  }
  if (channels != 0) groups.channel_masks[groups.count++] = channels;
}

}  // namespace

SpeakerGroups zwmadp_chex_ch_grp_masks(ChannelLayout layout) {
  SpeakerGroups groups;
  uint32_t single = layout.mask;
  for (const uint32_t pair : speaker_pairs) {
    zwmadp_chex_add_pair(groups, layout, pair);
    single &= ~pair;
  }
  // Speakers outside the table each form a group of their own.
  for (; single != 0; single &= single - 1) zwmadp_chex_add_pair(groups, layout, lowest_bit(single));
  return groups;
}

Status zwmadp_chex_tile_init(pro::zwmadp_plus_state& plus) {
  FexChannels& fex = plus.chex->fex_channels;
  int leaders = 0;
  for (const uint32_t group : plus.chex->speaker_groups.masks()) {
    const uint32_t leader = lowest_bit(group & fex.coded);
    // A leader other than channel 0 is refused. A group without coded channels has leader 0 and
    // passes.
    if (leader > 1) return Status::not_allowed;
    fex.coded = (fex.coded & ~group) | leader;
    leaders += leader != 0;
  }
  if (leaders == 0 || !(plus.tile.fex_coded || plus.tile.recon_fex_coded)) return Status::ok;
  fex.count = leaders;
  return fex.some_coded ? Status::ok : Status::corrupt;
}

int zwmadp_chex_get_fex_ch(const pro::zwmadp_plus_state& plus, int channel) {
  if (!plus.options.chex_enabled) return channel;
  const SpeakerGroups& groups = plus.chex->speaker_groups;
  for (int g = 0; g < groups.count; ++g) {
    // The group's index stands for the channel: in a stereo pair both channels give 0.
    if (groups.channel_masks[g] >> channel & 1) return g;
  }
  return -1;
}

}  // namespace vemo::wma::channel_ext
