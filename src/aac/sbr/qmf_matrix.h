// The signal between the analysis and the synthesis bank.
#pragma once

#include "aac/sbr/complex.h"

namespace vemo::aac::sbr {

inline constexpr int qmf_bands = 64;
inline constexpr int core_bands = 32;
inline constexpr int frame_slots = 32;
inline constexpr int carried_slots = 8;  // t_HFGen
inline constexpr int output_offset = 2;  // t_HFAdj
inline constexpr int qmf_fraction_bits = 5;

using QmfSlot = Row<qmf_bands>;

// The last slots of the previous frame, then those of this frame's analysis. Slot t of the output, as the
// envelope borders count it, is row t + output_offset.
using QmfMatrix = std::array<QmfSlot, carried_slots + frame_slots>;

}  // namespace vemo::aac::sbr
