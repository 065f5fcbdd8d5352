// What precedes the subframes of a frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wma/bit_input.h"
#include "wma/stream_params.h"

namespace vemo::wma {

struct zwmad_audio_obj;

// How a Pro frame's channels are mixed on output: [to][from], Q30.
using MixingMatrix = std::array<std::array<int32_t, max_channels>, max_channels>;

// Version 3.
struct FrameHeader {
  uint32_t length = 0;  // bits, with len_prefix
  std::optional<MixingMatrix> mix_cur;
  std::optional<MixingMatrix> mix_prev;  // the previous frame's
  uint8_t drc_gain = 0;
  // Samples to drop at either end of the stream, counted at the output rate.
  std::optional<int> skip_start;
  int skip_end = 0;
  bool is_last = false;  // it has an end trim, if only one of 0
};

// Reads the header, one element, into audio.frame and the channels' sfrm_cfg.
Status zwmad_vld_dec_hdr_frm(zwmad_audio_obj& audio, BitInput& bits, bool is_first_of_packet);

}  // namespace vemo::wma
