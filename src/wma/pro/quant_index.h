// The quantisation step of a subframe, as the core and base-plus send it.
#pragma once

#include <array>

#include "wma/audio.h"
#include "wma/bit_input.h"

namespace vemo::wma::pro {

struct QuantIndex {
  int db = 0;
  int direction = 0;  // 1 or -1 while the index goes on in further fields

  static int usual_db(const StreamParams& stream) { return stream.bits_per_sample * 90 / 16; }

  // The first field, as part of an element.
  void read_start(const StreamParams& stream, BitInput& bits);
  // Those that follow when it is at one of its limits, each an element.
  Status zwmadp_vld_dec_qstepv3(BitInput& bits);
};

// How many dB each channel lies above the index, as part of an element.
std::array<int, max_channels> read_quant_offsets(const Subframe& subframe, BitInput& bits);

}  // namespace vemo::wma::pro
