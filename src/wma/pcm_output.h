// From finished samples to the caller's PCM.
#pragma once

#include <cstdint>
#include <optional>

#include "common/memory.h"
#include "vemo/wma.h"
#include "wma/audio.h"
#include "wma/downmix.h"

namespace vemo::wma {

struct PcmOutput {
  ChannelLayout layout;
  int bytes = 0;  // of a sample
  bool interleaved = true;
  std::optional<DownmixMatrix> downmix;
  // Samples are interleaved here in the stream's width and layout, and converted in place.
  AlignedBuffer<uint8_t> staging;
  int capacity = 0;  // samples of each channel that one call hands out at most
};

Status set_up_output(PcmOutput& output, const zwmad_initdsc& descriptor, const zwmad_audio_obj& audio);

// Whether every slot that will be written has memory.
bool has_room(const PcmOutput& output, const zcmn_pcm_buf& pcm);

// Hands out what the sample store has ready, as far as one call may.
Status zwmad_recon(PcmOutput& output, zwmad_audio_obj& audio, zcmn_pcm_buf& pcm);

}  // namespace vemo::wma
