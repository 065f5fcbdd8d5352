// Shapes the generated bands to the stream's envelopes (ISO/IEC 14496-3, 4.6.18.7).
#pragma once

#include "aac/sbr/qmf_matrix.h"
#include "aac/sbr/records.h"

namespace vemo::aac::sbr {

inline constexpr int smoothing_taps = 5;

// A ring of the levels of the latest slots.
using LevelHistory = std::array<std::array<int32_t, qmf_bands>, smoothing_taps>;

struct AdjusterState {
  LevelHistory gains;
  LevelHistory noise_levels;
  int position;  // in both rings
  int noise_index;
  int phase;  // of the sinusoids, in quarter turns
  SinusoidFlags sinusoids;
  bool ended_at_transient;
};

void zaacd_hf_adj(const ChannelData& data, AdjusterState& state, QmfMatrix& matrix);

}  // namespace vemo::aac::sbr
