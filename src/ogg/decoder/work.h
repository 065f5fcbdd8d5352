#pragma once

#include <array>
#include <cstdint>

#include "ogg/decoder/floor.h"
#include "ogg/decoder/formats.h"
#include "ogg/decoder/residue.h"
#include "ogg/decoder/setup.h"

namespace vemo::vorbis {

using Lines = std::array<int32_t, max_lines>;

// One packet on its way from bits to samples. Nothing in it lasts until the next packet.
struct zvorbisd_work {
  struct Channel {
    alignas(32) Lines lines;    // the residue in Q8, then the spectrum in Q24, then its transform
    alignas(32) Lines samples;  // Q24
    alignas(32) std::array<int16_t, max_lines> samples_16;
    FloorData floor;
    bool floor_used;
  };

  const zvorbisd_mapping* mapping;
  bool is_long;
  int line_count;  // half the block size

  std::array<Channel, max_channels> channels;
  ResidueScratch residue;
  alignas(32) Lines transform_scratch;
};

}  // namespace vemo::vorbis
