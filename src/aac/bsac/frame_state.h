// What the layers of one frame build up.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "aac/bsac/arithmetic.h"
#include "aac/bsac/band_tools.h"
#include "aac/bsac/layer_plan.h"

namespace vemo::aac::bsac {

// Planes count from 1, and plane p has the weight 2^(p - 1).
constexpr int top_plane_of(int cband_si) { return cband_si < 15 ? (cband_si + 1) / 2 : cband_si - 7; }

// How far the bits of one channel's lines have come. A group's part of each array starts at its first window.
struct BitPlanes {
  struct Line {
    uint16_t history;    // the magnitude's bits so far; the line is significant once this is not 0
    uint8_t next_plane;  // 0 when the line is complete
    bool has_sign;
  };

  // One bit for each of four lines, the first line's highest.
  struct Quadruple {
    uint8_t current;      // of the plane in progress
    uint8_t significant;  // of all earlier planes together
  };

  std::array<Line, frame_length> lines;
  std::array<Quadruple, frame_length / 4> quadruples;
  std::array<uint8_t, frame_length / coding_band_width> cband_si;
};

struct FrameState {
  const Tables& tables;
  Header header;
  std::span<Channel> channels;
  NoiseBands& noise;
  ArithmeticDecoder decoder;
  std::array<BitPlanes, max_channels> planes{};

  const WindowLayout& layout() const { return channels[0].stream.layout; }

  int group_start(int group) const {
    int windows = 0;
    for (int earlier = 0; earlier < group; ++earlier) windows += layout().group_length[earlier];
    return windows * short_length;
  }
};

}  // namespace vemo::aac::bsac
