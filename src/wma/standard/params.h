// The tools that a version 1 or 2 stream uses, which follow from its options and its bit rate.
#pragma once

#include <array>

#include "wma/stream_params.h"

namespace vemo::wma::standard {

enum class Mode : uint8_t {
  lpc,        // the envelope is a linear predictor's spectrum
  mid_rate,   // masks, with noise
  high_rate,  // masks alone
};

struct Params {
  Mode mode = Mode::high_rate;
  bool lpc_at_sfrm_size = false;  // otherwise a short subframe takes the low end of the frame's LPC spectrum
  int table_set = 3;              // of the run-level codes, 1 to 3

  bool noise_subst = false;                       // bands may be replaced by noise, and all else is dithered
  float noise_cut = 0;                            // Hz, from where they may
  float noise_floor = 0;                          // half the dither, in quantisation steps
  std::array<int, max_size_levels> noise_band{};  // that holds the cut-off
};

Status derive_params(const StreamParams& stream, Params& params);

}  // namespace vemo::wma::standard
