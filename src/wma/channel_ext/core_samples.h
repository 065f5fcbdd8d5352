// The core's samples on their way to the tiles. They keep their fraction bits.
#pragma once

#include <array>
#include <cstdint>

#include "common/memory.h"
#include "wma/audio.h"
#include "wma/channel_ext/tile_ring.h"

namespace vemo::wma::channel_ext {

// Positions count from the start of the current frame, at the stream's rate. A channel has that frame and a
// frame and a half before it, which is as far back as a waiting tile's window can reach.
class CoreSamples {
 public:
  explicit CoreSamples(zwmad_audio_obj& audio) : audio_(audio), frame_(audio.stream.adj_frame) {}

  [[nodiscard]] bool allocate() { return samples_.allocate(audio_.stream.channels * stride()); }
  void clear();
  void begin_frame();

  // Points `coef` of the subframe's channels at their places.
  void zwmadp_init_sub_frm_tiling_info();
  // Joins a channel's subframe, just transformed, to the one before.
  Status zwmadp_chex_subfrm_recon(int channel);

  // Where the channel's finished samples end.
  int decoded_end(int channel) const { return decoded_ends_[channel]; }

  // The 2 * size samples centred on a tile, with zeros for those beyond the end of the stream.
  void zwmadp_chex_get_smpl_frm_pcm_buf(int channel, const zwmadp_chex_tile& tile, int32_t* output);

 private:
  int stride() const { return 5 * frame_ / 2; }
  int32_t* at(int channel, int position) {
    return samples_.data() + channel * stride() + 3 * frame_ / 2 + (position >> audio_.stream.rate_shift);
  }

  zwmad_audio_obj& audio_;
  const int frame_;  // at the output rate
  AlignedBuffer<int32_t> samples_;
  std::array<int, max_channels> decoded_ends_{};
};

}  // namespace vemo::wma::channel_ext
