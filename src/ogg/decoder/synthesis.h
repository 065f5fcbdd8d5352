// From spectra to samples (Vorbis I, sections 4.3.7 and 4.3.8).
#pragma once

#include <array>
#include <cstdint>

#include "ogg/decoder/setup.h"
#include "ogg/decoder/work.h"

namespace vemo::vorbis {

// What a block leaves for the next one.
struct Overlap {
  alignas(32) std::array<std::array<int32_t, max_block_size / 4>, max_channels> tails;
  int tail_size = 0;  // 0 when there is no previous block
};

// Transforms the channels and overlaps them with the previous block. Returns the samples per channel: those
// from the centre of the previous block to the centre of this one.
int zvorbisd_itf(const Headers& headers, Overlap& overlap, zvorbisd_work& work);

}  // namespace vemo::vorbis
