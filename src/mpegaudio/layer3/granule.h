// One granule of one channel: 576 spectral lines, and what the side information says about them.
#pragma once

#include <array>
#include <cstdint>

#include "mpegaudio/layer3/bands.h"
#include "mpegaudio/samples.h"

namespace vemo::mpegaudio {

inline constexpr int subband_lines = 18;
inline constexpr int granule_lines = subbands * subband_lines;
inline constexpr int mixed_long_subbands = 2;  // which a mixed block transforms with the normal window

enum class BlockType : uint8_t { normal, start, three_short, stop };

// Named as in ISO/IEC 11172-3, 2.4.1.7.
struct GranuleInfo {
  int part2_3_length;
  int big_values;
  int global_gain;
  int scalefac_compress;
  BlockType block_type;
  bool mixed_block_flag;
  std::array<int, 3> table_select;
  std::array<int, short_windows> subblock_gain;
  std::array<int, 2> region_entries;  // of the band table, in regions 0 and 1; region 2 has the rest
  bool preflag;
  int scalefac_scale;
  int count1table_select;
  const BandTable* bands;

  bool is_short() const { return block_type == BlockType::three_short; }
  int long_subbands() const { return mixed_block_flag ? mixed_long_subbands : 0; }
};

using Lines = std::array<int32_t, granule_lines>;  // Q27

struct Spectrum {
  alignas(32) Lines lines;
  int nonzero_count;  // the lines from here on are 0
};

}  // namespace vemo::mpegaudio
