// Undoing the joint coding of the channels of a group.
#pragma once

#include "wma/pro/channel_groups.h"

namespace vemo::wma::pro {

// Builds the matrices of the groups.
void zwmad_ch_xform(ChannelGroups& groups);

// The values of a group's members, in the order of the columns of its matrix.
Planes planes_of(const zwmad_audio_obj& audio, const zwmadp_ch_grp& group);

// Whether the group is the pair of a stereo stream, whose sum and difference are taken without the matrix.
inline bool is_plain_sum_difference(const StreamParams& stream, const zwmadp_ch_grp& group) {
  return stream.channels == 2 && group.transform == GroupTransform::sum_difference;
}

// The square root of 2, nearly, for the bands that such a pair leaves out.
inline constexpr fast_float sum_difference_gain = {8, 362};

// Channel extension takes the place of the transform, and needs one group of all channels without rotations.
bool suits_channel_extension(const StreamParams& stream, const ChannelGroups& groups);

// Applies the groups of one pass to the values below `end`; those from there on must be zeros.
void zwmad_inv_mct(const zwmad_audio_obj& audio, const ChannelGroups& groups, int pass, int end);

}  // namespace vemo::wma::pro
