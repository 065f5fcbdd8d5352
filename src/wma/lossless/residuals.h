// The codes in which a channel's residuals or samples are sent.
#pragma once

#include <cstdint>

#include "wma/bit_input.h"
#include "wma/lossless/lms.h"

namespace vemo::wma::lossless {

// Where the reading of one channel stands; as constructed before it.
struct ChannelProgress {
  bool has_preamble = false;  // the fields ahead of the residuals have been read
  int ll_sample_idx = 0;
  uint32_t ll_quo = 0;  // the part of a long unary prefix that has been consumed
};

// A Rice code whose parameter follows the mean of the values before.
struct AdaptiveRice {
  int ll_movave = 0;
  uint32_t ave_sum = 0;  // that mean, times 2^ll_movave
};

// Each fills `samples` from progress.ll_sample_idx on.
Status read_raw_samples(int width, ChannelProgress& progress, Samples samples, BitInput& bits);
Status read_adaptive_residuals(AdaptiveRice& code, ChannelProgress& progress, Samples samples,
                               BitInput& bits);
Status read_fixed_residuals(int rice_bits, ChannelProgress& progress, Samples samples, BitInput& bits);

}  // namespace vemo::wma::lossless
