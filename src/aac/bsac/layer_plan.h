// What each layer of a frame adds, and how many bits it has for that. The plan follows from the header alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "aac/bsac/header.h"
#include "aac/bsac/tables.h"

namespace vemo::aac::bsac {

inline constexpr int coding_band_width = 32;

// From `first` up to, not including, `end`.
struct Interval {
  int16_t first;
  int16_t end;

  int size() const { return end - first; }
};

// All that a layer adds lies in one window group, and is numbered within it. The windows of a group are
// interleaved four lines at a time, and a layer's lines start and end at multiples of 4.
struct Layer {
  int group;
  Interval lines;
  Interval coding_bands;  // those that no earlier layer has touched
  Interval bands;         // likewise, of scale factors
  int side_info_bits;     // an estimate
  int budget;             // in bits; negative where the header leaves too few
};

struct zaacd_bsac_layer_plan {
  static constexpr int max_base_layers = frame_length / coding_band_width;
  static constexpr int max_top_layer = 63;

  int base_count;
  int count;
  std::array<Layer, max_base_layers + max_top_layer> layers;
};

// `header_bits` have been read before the first layer.
zaacd_bsac_layer_plan plan_layers(const Tables& tables, const Header& header, const WindowLayout& layout,
                                  int header_bits);

}  // namespace vemo::aac::bsac
