// The scale factors of layer III, and the gains that follow from them.
#pragma once

#include <array>
#include <cstdint>

#include "common/bit_reader.h"
#include "common/mpeg_header.h"
#include "mpegaudio/layer3/granule.h"

namespace vemo::mpegaudio {

// One for each entry of the band table. Those of the right channel double as intensity positions.
struct ScaleFactors {
  std::array<uint8_t, max_band_entries> values;
  std::array<bool, max_band_entries> is_illegal_position;  // MPEG-2 only: the largest value of its field
};

// `factors` holds those of the channel's previous granule, of which the groups named by `scfsi` stay.
void read_scale_factors_mpeg1(BitCursor& bits, const GranuleInfo& granule, uint32_t scfsi,
                              ScaleFactors& factors);
void read_scale_factors_lsf(BitCursor& bits, const GranuleInfo& granule, bool is_intensity,
                            ScaleFactors& factors);

// The gain of each entry is 2^(exponent / 4).
using BandExponents = std::array<int16_t, max_band_entries>;

// With `ms_stereo`, the gains include its factor of 1 / sqrt(2).
BandExponents band_exponents(const GranuleInfo& granule, const ScaleFactors& factors, bool ms_stereo);

}  // namespace vemo::mpegaudio
