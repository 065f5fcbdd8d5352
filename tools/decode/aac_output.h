// Decoding AAC blocks, from a bare stream or from an MP4 track.
#pragma once

#include <cstdio>

#include "job.h"
#include "vemo/aac.h"

namespace vemo::tool {

// Decodes every block that `read` delivers; see Job::for_each_frame. A stream whose AudioSpecificConfig (of
// `config_size` bytes, none when it has none) needs a tool that the decoder lacks is refused, with a
// sentence.
template <typename Read>
bool decode_aac_blocks(Job& job, uint32_t sample_rate, const uint8_t* audio_config, uint32_t config_size,
                       Read read) {
  zaacd_cfg config = {};
  config.layout = ZAACD_INTERLEAVED;
  config.channel_mode = job.sbr ? ZAACD_STEREO : ZAACD_KEEP_CHANNELS;
  config.sample_format = job.bits == 24 ? ZAACD_PCM_24 : ZAACD_PCM_16;
  config.sbr_mode = job.sbr ? ZAACD_SBR_AND_PS : ZAACD_NO_SBR;
  config.sample_rate = sample_rate;
  if (config_size > 0 && zaacd_check_stream(&config, audio_config, config_size) == ZAAC_UNSUPPORTED) {
    std::fputs("The AAC stream needs a tool that the decoder does not have.\n", stderr);
    return false;
  }
  zaac_init();
  const auto decoder = own(zaacd_create(&config, nullptr), zaacd_delete);
  if (!decoder) return false;

  job.for_each_frame(read, [&](const zcmn_bs_buf& block) {
    zcmn_pcm_buf pcm = job.empty_pcm();
    zcmn_dec_stat status = {};
    const int result = zaacd_decode(decoder.get(), &block, &pcm, &status);
    if (!job.take(result, status.has_pcm, pcm)) zaacd_reset(decoder.get());
  });
  return true;
}

}  // namespace vemo::tool
