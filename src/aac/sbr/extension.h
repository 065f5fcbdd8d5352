// Spectral Band Replication and Parametric Stereo, as the decoder sees them.
#pragma once

#include "aac/ps/parametric_stereo.h"
#include "aac/sbr/hf_adjustment.h"
#include "aac/sbr/hf_generation.h"
#include "aac/sbr/qmf.h"
#include "common/memory.h"

namespace vemo::aac::sbr {

// What one frame of a channel leaves to the next.
struct ChannelState {
  AnalysisLine analysis;
  SynthesisLine synthesis;
  std::array<QmfSlot, carried_slots> carried;
  int carried_bands;  // kx + M, which holds up to the next frame's first border
  GeneratorState generator;
  AdjusterState adjuster;
};

struct Signal {
  std::array<ChannelState, max_slots> channels;
  QmfMatrix matrix;
};

struct StereoSignal {
  ps::zaacd_ps_state state;
  QmfMatrix right;
};

// Payloads are parsed in every SBR mode, but the large records exist only in the modes that use them.
struct Extension {
  zaacd_sbr_state state;
  zaacd_sbr_frame frame{};
  AlignedOwned<Signal> signal;
  AlignedOwned<StereoSignal> stereo;

  // `mode` is zaacd_cfg's SBR mode.
  [[nodiscard]] bool allocate(uint32_t mode);
};

// Forgets all that the stream has said, and the signal.
void zaacd_sbr_init_state(Extension& extension);

// Doubles the rate of each channel of the block. One that has no data in this frame is only upsampled.
void zaacd_sbr_proc_ch(Extension& extension, RawBlock& block);

// The same for a mono block, which gains a second channel.
void process_with_ps(Extension& extension, RawBlock& block);

}  // namespace vemo::aac::sbr
