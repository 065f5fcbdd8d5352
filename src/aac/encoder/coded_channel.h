// One channel of a block, as the quantiser leaves it for the writer.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "aac/bands.h"
#include "aac/syntax.h"

namespace vemo::aac::encoder {

inline constexpr int max_channels = 2;
inline constexpr int max_bands = 51;

// Short windows always form one group, whose lines go band by band, and within a band window by window.
using Lines = std::array<int32_t, frame_length>;

struct CodedChannel {
  WindowSequence sequence;
  BandTable bands;
  int max_sfb;
  int global_gain;
  std::array<uint8_t, max_bands> codebooks;
  std::array<int, max_bands> scale_factors;  // or intensity positions, as the codebook says
  alignas(32) Lines lines;                   // quantised

  bool is_short() const { return sequence == WindowSequence::eight_short; }

  std::span<const int32_t> band_lines(int band) const {
    const int windows = is_short() ? short_windows : 1;
    return std::span(lines).subspan(windows * bands.offsets[band], windows * bands.width(band));
  }
};

}  // namespace vemo::aac::encoder
