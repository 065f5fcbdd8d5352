// Fills the high bands with whitened copies of the low ones (ISO/IEC 14496-3, 4.6.18.6).
#pragma once

#include "aac/sbr/qmf_matrix.h"
#include "aac/sbr/records.h"

namespace vemo::aac::sbr {

// By noise band.
struct GeneratorState {
  std::array<int32_t, max_noise_bands> chirps;  // Q31
  std::array<uint8_t, max_noise_bands> inverse_filtering;
};

void zaacd_hf_gen(const ChannelData& data, GeneratorState& state, QmfMatrix& matrix);

}  // namespace vemo::aac::sbr
