#pragma once

#include <array>

#include "common/bytes.h"
#include "common/mpeg_header.h"
#include "mpegaudio/layer3/hybrid.h"
#include "mpegaudio/layer3/reservoir.h"
#include "mpegaudio/layer3/scale_factors.h"
#include "mpegaudio/layer3/side_info.h"
#include "mpegaudio/layer3/stereo.h"
#include "mpegaudio/outcome.h"
#include "mpegaudio/samples.h"

namespace vemo::mpegaudio {

// Takes layer III frames as far as their subband samples.
class Layer3 {
 public:
  // `body` is the frame after its header and CRC word.
  Outcome zmp123d_vld_adata_l3(MpegHeader header, Bytes body, FrameSamples& samples);
  void clear();

 private:
  void decode_main_data(MpegHeader header, const SideInfo& side, Bytes main_data, FrameSamples& samples);
  void read_channel(MpegHeader header, const GranuleInfo& granule, int channel, uint32_t scfsi,
                    BitCursor bits);

  StereoSpectra spectra_{};
  std::array<HybridFilter, max_channels> filters_;
  std::array<ScaleFactors, max_channels> scale_factors_{};
  Reservoir reservoir_;
};

}  // namespace vemo::mpegaudio
