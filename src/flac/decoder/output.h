// From decoded samples to the caller's PCM layout.
#pragma once

#include <array>
#include <cstdint>

#include "flac/decoder/headers.h"
#include "vemo/flac.h"

namespace vemo::flac {

struct DecodedBlock {
  std::array<int32_t*, max_channels> channel;
  int size;
  int channels;
  int bits;
};

bool is_known_layout(const zflacd_cfg& config);

// Fills `pcm`; its samples and counts only if the layout exists for this block. May overwrite the block.
void write_pcm(const DecodedBlock& block, const zflacd_cfg& config, zcmn_pcm_buf& pcm);

}  // namespace vemo::flac
