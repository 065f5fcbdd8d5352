#pragma once

#include <cstdint>

#include "common/bit_reader.h"
#include "mpegaudio/layer3/granule.h"
#include "mpegaudio/layer3/scale_factors.h"

namespace vemo::mpegaudio {

// Decodes and requantises the Huffman-coded lines of a granule, whose bits end at position `end`.
void read_spectrum(BitCursor bits, uint32_t end, const GranuleInfo& granule, const BandExponents& exponents,
                   Spectrum& spectrum);

}  // namespace vemo::mpegaudio
