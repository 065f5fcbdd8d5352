/*
 * Reads how the channels of a subframe are grouped. Groups are split off one after another until
 * every listed channel has one, each with its transform, any angles and the bands it covers. If
 * the stream asks for two passes, the channels are shared out twice, first for pass 1 and then for
 * pass 0. The bits are committed once, at the very end.
 */
#include "wma/pro/channel_groups.h"

#include <bit>

namespace vemo::wma::pro {
namespace {

// One or two channels that are left form a group without being asked.
uint8_t read_members(uint8_t unassigned, BitInput& bits) {
  if (std::popcount(unassigned) < 3) return unassigned;
  uint8_t members = 0;
  for (int c = 0; c < max_channels; ++c) {
    if ((unassigned >> c & 1) && bits.flag()) members |= 1 << c;
  }
  return members;
}

// The flags mean different things by size. A clear first flag gives two channels sum_difference
// but more channels identity; set and then clear gives identity or default_matrix; both set gives
// rotations.
GroupTransform read_transform(int count, BitInput& bits) {
  using enum GroupTransform;
  if (count == 1) return identity;
  if (!bits.flag()) return count == 2 ? sum_difference : identity;
  if (!bits.flag()) return count == 2 ? identity : default_matrix;
  return rotations;
}

void read_group(zwmadp_ch_grp& group, int band_count, BitInput& bits) {
  group.transform = read_transform(group.count, bits);
  if (group.transform == GroupTransform::rotations) {
    // One angle for each pair of channels, so four channels have 6. The 6 bits less 32 give -32 to
    // 31.
    for (int i = 0; i < group.count * (group.count - 1) / 2; ++i) {
      group.angles[i] = static_cast<int8_t>(bits.number(6) - 32);
    }
    for (int i = 0; i < group.count; ++i) group.is_positive[i] = bits.flag();
  }
  // A set flag leaves the default mask, which covers all bands. Otherwise each band has a bit of
  // its own.
  if (group.transform == GroupTransform::identity || bits.flag()) return;
  group.bands = 0;
  for (int band = 0; band < band_count; ++band) group.bands |= bits.read(1) << band;
}

}  // namespace

Status read_channel_groups(const zwmad_audio_obj& audio, ChannelGroups& groups, BitInput& bits) {
  uint8_t listed = 0;
  for (const int c : audio.subframe.channels()) listed |= 1 << c;
  groups.ch_grp_count = 0;
  uint8_t pass = audio.stream.channels > 1 && bits.flag();
  for (uint8_t unassigned = listed; unassigned != 0;) {
    // The limit is on the groups of both passes together.
    if (groups.ch_grp_count == audio.stream.channels) return bits.corrupt();
    const uint8_t members = read_members(unassigned, bits);
    // An empty group would leave `unassigned` as it is, and the loop could go on without getting
    // anywhere.
    if (members == 0) return bits.corrupt();
    zwmadp_ch_grp& group = groups.ch_grps[groups.ch_grp_count++];
    group = {.count = std::popcount(members), .members = members, .pass = pass};
    read_group(group, audio.subframe.bands->count, bits);
    unassigned &= ~members;
    // In pass 1 a clear flag after a group ends the pass, even if channels are left over, and all
    // listed channels are open again for pass 0.
    if (pass == 1 && !bits.flag()) {
      pass = 0;
      unassigned = listed;
    }
  }
  // If the channels ran out while the flag still promised more of pass 1, no groups of pass 0 have
  // been read.
  return pass == 0 ? bits.commit() : bits.corrupt();
}

}  // namespace vemo::wma::pro
