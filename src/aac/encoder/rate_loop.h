// Quantising a channel within its budget. All bands share one step, the global gain.
#pragma once

#include "aac/encoder/coded_channel.h"
#include "aac/encoder/reservoir.h"

namespace vemo::aac::encoder {

struct RateControl {
  Reservoir reservoir;
  int channel_kilobits = 0;  // per second
  int last_gain = 150;       // of any channel; the next search starts there
};

// Sets the gains, codebooks and lines of `coded`, whose bands are laid out, and settles with the reservoir.
void zaace_fq(RateControl& control, int channel, const Lines& spectrum, CodedChannel& coded);

}  // namespace vemo::aac::encoder
