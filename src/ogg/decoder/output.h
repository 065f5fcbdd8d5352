// From Q24 samples to the caller's PCM.
#pragma once

#include "ogg/decoder/setup.h"
#include "ogg/decoder/work.h"
#include "vemo/vorbis.h"

namespace vemo::vorbis {

bool is_known_output(const zvorbisd_cfg& config);

// Delivers the first `count` samples of each channel, a multiple of 16, in a known output format. It uses
// them up.
void zvorbisd_recon(int count, const Identification& stream, zvorbisd_work& work, const zvorbisd_cfg& config,
                    zcmn_pcm_buf& pcm);

}  // namespace vemo::vorbis
