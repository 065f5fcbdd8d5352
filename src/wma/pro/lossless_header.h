// The header of a lossless subframe within a Pro stream.
#pragma once

#include <array>
#include <cstdint>

#include "wma/audio.h"
#include "wma/bit_input.h"
#include "wma/lossless/fixed_stages.h"
#include "wma/lossless/lms.h"

namespace vemo::wma::pro {

// A field keeps its value until a subframe sends it again.
struct LosslessHeader {
  bool ll_pure = false;
  bool ll_mix_a = false;  // a pure subframe that still overlaps at its start
  bool ll_mix_b = false;  // ... or at its end
  bool ll_seekable = true;
  bool ll_raw = false;
  bool lpc_on = false;
  lossless::LpcShape lpc;
  int acf_coef = 0;  // of the first-order filter, Q6
  int mllm_step = 0;
  std::array<lossless::CascadeShape, max_channels> lms;
  bool ll_seek_seen = false;  // `lms` has been sent

  bool is_mixed() const { return !ll_pure || ll_mix_a || ll_mix_b; }
  bool sends_lms() const { return !is_mixed() && ll_seekable && !ll_raw; }
};

// One element, which includes the channels' `coded` flags.
Status read_lossless_header(zwmad_audio_obj& audio, LosslessHeader& header, BitInput& bits);

}  // namespace vemo::wma::pro
