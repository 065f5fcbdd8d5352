// The holes in the core's spectrum that an overlay tile fills.
#pragma once

#include <array>
#include <cstdint>

#include "wma/base_plus/header.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::base_plus {

// A stretch of a hole that has a step of its own.
struct Interval {
  int begin = 0;
  int end = 0;
  int32_t value = 0;  // how far its step is lowered, in units of ov_idx_div
};

struct Holes {
  static constexpr int most_intervals = 31;

  Buffer<uint8_t> bp_bins;                                // a mask whose clear bins may be filled
  std::array<Interval, most_intervals + 1> bp_intervals;  // the entry behind the last is ready for the peaks
  int bp_interval_count = 0;

  bool is_open(int bin) const { return !pro::has_bin(bp_bins.data(), bin); }
  std::span<const Interval> intervals() const { return std::span(bp_intervals).first(bp_interval_count); }
};

// Sets the holes and the intervals of the subframe's channels.
void find_holes(pro::zwmadp_plus_state& plus);

// As part of an element.
void zwmadp_bp_dec_interval_vals(const OverlayParams& params, Holes& holes, BitInput& bits);

}  // namespace vemo::wma::base_plus
