// What precedes the coefficients or residuals of a Pro subframe.
#pragma once

#include <array>
#include <cstdint>

#include "common/memory.h"
#include "wma/pro/channel_groups.h"
#include "wma/pro/lossless_header.h"
#include "wma/pro/masks.h"
#include "wma/pro/quant_index.h"

namespace vemo::wma::pro {

// The bits of the extension layers, which lie ahead of the subframe's core.
struct PlusField {
  Buffer<uint8_t> plus_bits;  // left empty when the layers are not decoded: the field is then passed over
  int plus_bits_len = 0;      // 0 without a field, or without a buffer

  BitInput zwmadp_init_plus_stream() const {
    return {plus_bits.span(), 0, static_cast<uint32_t>(plus_bits_len), BitInput::End::final};
  }
};

struct ChannelHeader {
  ChannelMask mask;
  int quant_offset = 0;  // dB above quant_idx
  int vec_count = 0;     // with vec_count_coded: how many vectors of four precede the run-level pairs
};

struct SubframeHeader {
  // Set when the decoder is created.
  ResampleMap bark_resample{};
  bool allows_lossless = true;

  enum class State : uint8_t {
    open,
    plus_length,
    plus_bits,
    kind,
    lossless,
    groups,
    coded_channels,
    quant_idx,
    quant_offsets,
    masks
  };
  // Where the parser stands; as constructed before each subframe.
  struct Progress {
    State state = State::open;
    int plus_length = 0;
    int plus_done = 0;
    int list_index = 0;  // of the channel whose mask is next
  } progress;

  PlusField plus;
  bool is_lossless = false;
  LosslessHeader lossless;

  // For lossy subframes. When none of the channels is `coded`, only the groups and the masks are valid.
  ChannelGroups groups;
  QuantIndex quant_idx;
  bool vec_count_coded = false;
  std::array<ChannelHeader, max_channels> channels;
};

// Opens the subframe and reads its header.
Status zwmad_vld_hdr_sfrm(zwmad_audio_obj& audio, SubframeHeader& header, BitInput& bits);

}  // namespace vemo::wma::pro
