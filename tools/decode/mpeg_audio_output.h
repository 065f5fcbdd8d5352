// Decoding MPEG audio frames, from a bare stream or from an MP4 track.
#pragma once

#include "job.h"
#include "vemo/mpegaudio.h"

namespace vemo::tool {

// Decodes every frame that `read` delivers; see Job::for_each_frame.
template <typename Read>
bool decode_mpeg_audio_frames(Job& job, Read read) {
  constexpr zmp123d_cfg config = {.interleaved = 1, .channels = 0, .sample_bytes = 2, .platform = 0};
  zmp123_init();
  const auto decoder = own(zmp123d_create(&config, nullptr), zmp123d_delete);
  if (!decoder) return false;

  job.for_each_frame(read, [&](zcmn_bs_buf& frame) {
    zcmn_pcm_buf pcm = job.empty_pcm();
    zcmn_dec_stat status = {};
    const int result = zmp123d_decode(decoder.get(), &frame, &pcm, &status);
    if (!job.take(result, status.has_pcm, pcm)) zmp123d_reset(decoder.get());
  });
  return true;
}

}  // namespace vemo::tool
