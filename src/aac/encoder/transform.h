// From samples to a band-limited spectrum in stream order.
#pragma once

#include <cstdint>
#include <span>

#include "aac/encoder/block_switching.h"
#include "aac/encoder/coded_channel.h"

namespace vemo::aac::encoder {

struct Passband {
  int rate_index;
  int32_t bandwidth;  // in Hz, Q8
};

// The bandwidth, as in Passband, that a channel's bit rate can afford.
int32_t bandwidth_for(int kilobits_per_second);

// Zeroes the lines of one window that lie above the passband.
void zaace_tf_lpf(std::span<int32_t> lines, const Passband& passband);

// Fills `spectrum`, at 1/8 of the standard's scale, and lays out the channel's bands. The channel's own lines
// serve as scratch.
void zaace_tf(const History& history, WindowSequence sequence, const Passband& passband, Lines& spectrum,
              CodedChannel& channel);

}  // namespace vemo::aac::encoder
