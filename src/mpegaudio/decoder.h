#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/bytes.h"
#include "common/mpeg_header.h"
#include "mpegaudio/layer3/layer3.h"
#include "mpegaudio/samples.h"
#include "mpegaudio/synthesis.h"
#include "vemo/mpegaudio.h"

namespace vemo::mpegaudio {

// Takes a frame through the stages: header, the layer's audio data, synthesis, output. Results are those of
// vemo/mpegaudio.h.
class Decoder {
 public:
  explicit Decoder(const zmp123d_cfg& config) : config_(config) {}

  int decode(Bytes input, zcmn_pcm_buf& pcm, zcmn_dec_stat& status);
  void zmp123d_clear_state();

 private:
  std::optional<MpegHeader> zmp123d_vld_fh(Bytes input) const;
  Outcome zmp123d_vld_adata(MpegHeader header, Bytes frame);
  void zmp123d_sf(MpegHeader header);

  alignas(32) FrameSamples samples_{};
  std::array<Synthesis, max_channels> synthesis_;
  Layer3 layer3_;
  zmp123d_cfg config_;
  std::optional<MpegHeader> last_header_;  // of the last frame accepted, which fixes version and layer
  uint32_t frame_count_ = 0;
};

}  // namespace vemo::mpegaudio
