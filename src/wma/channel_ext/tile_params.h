// Reading the channel-extension parameters of a frame's tiles.
#pragma once

#include <array>

#include "common/memory.h"
#include "wma/channel_ext/param_block.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::channel_ext {

// The quantiser indexes behind a BandParams.
struct BandIndexes {
  int first = 0;
  int second = 0;
  int angle = 0;
};

struct ParamDecoder {
  Buffer<ParamBlock> pool;  // used in turn
  int next_block = 0;
  std::array<BandIndexes, max_bands> latest{};  // of the latest tile that had parameters
};

// Clears `nothing_coded` if the subframe has parameters.
Status zwmadp_plus_dec_cx(pro::zwmadp_plus_state& plus, bool& nothing_coded);

}  // namespace vemo::wma::channel_ext
