// The inverse MDCT of a block of n samples, through a complex FFT of n / 4 points.
#pragma once

#include <array>
#include <cstdint>

#include "common/memory.h"

namespace vemo::vorbis {

// The tables for one block size, each in the order in which its kernel reads it.
struct MdctPlan {
  int points = 0;
  AlignedBuffer<int32_t> pre_twiddles;
  AlignedBuffer<int32_t> stage_twiddles;  // those of the generic stages, one after the other
  AlignedBuffer<int32_t> post_twiddles;
  AlignedBuffer<uint16_t> bit_reverse;  // of the groups of four points
};

using zvorbisd_mdct_lut = std::array<MdctPlan, 2>;  // by block flag

// False without memory.
bool mdct_lut_init(zvorbisd_mdct_lut& lut, std::array<int, 2> block_sizes);

// Replaces n / 2 lines by the block's head and tail, n / 4 values each. The n samples are, quarter by
// quarter: the head reversed, the head negated, the tail reversed, the tail. `scratch` holds n / 2 values.
void inverse_mdct(const MdctPlan& plan, int32_t* lines, int32_t* scratch);

}  // namespace vemo::vorbis
