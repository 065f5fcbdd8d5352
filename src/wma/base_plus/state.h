// What base-plus keeps.
#pragma once

#include "wma/base_plus/header.h"
#include "wma/base_plus/intervals.h"
#include "wma/base_plus/peaks.h"
#include "wma/base_plus/scale_factors.h"

namespace vemo::wma::base_plus {

// Base-plus works in place, on the core's coefficients after their weighting. For a channel that channel
// extension derives it reads everything and writes nothing.
struct Channel {
  ScaleFactors scale_factors;
  // Band b has a step of top_db - sf_step * (bp_sf_max - bp_sf[b]) dB.
  int top_db = 0;
  int sf_step = 1;
  Holes holes;  // of an overlay tile
};

struct zwmadp_bp_state {
  std::array<SfBands, 4> sf_band_tables;
  Header header;
  Peaks peaks;

  // Of the latest tile.
  pro::ChannelGroups bp_groups;
  SfBands sf_bands;
  int bp_start = 0;  // of an exclusive tile
  std::array<Channel, max_channels> channels;

  // Room for a subframe each.
  Buffer<int32_t> levels;    // in the order in which they are sent
  Buffer<int16_t> bp_order;  // of a scan
};

}  // namespace vemo::wma::base_plus
