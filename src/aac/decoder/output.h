// The output stage: down-mix, conversion to PCM, mono or stereo, planes or interleaving.
#pragma once

#include <array>
#include <cstdint>

#include "aac/decoder/element_map.h"
#include "aac/decoder/records.h"
#include "vemo/aac.h"

namespace vemo::aac {

// The time signal that the slots of a block hold.
struct OutputFrame {
  int length;  // samples of each channel: 1,024, or 2,048 after SBR
  uint32_t sample_rate;
  int channels;  // may be more than the block has; the others are silent
  ChannelMap map;
};

// The samples of one channel in the configured format.
struct PcmPlane {
  alignas(32) std::array<uint8_t, 2 * frame_length * 3> bytes;
};

using PcmPlanes = std::array<PcmPlane, max_slots>;

// `format` is zaacd_cfg's sample format.
int zaacd_recon_interleave_2ch(int length, uint32_t format, const uint8_t* first, const uint8_t* second,
                               uint8_t* output);

// Fills `pcm` and the memory it points to. A down-mix changes the block's signal; `planes` is scratch.
int zaacd_recon(const zaacd_cfg& config, OutputFrame frame, RawBlock& block, PcmPlanes& planes,
                zcmn_pcm_buf& pcm);

}  // namespace vemo::aac
