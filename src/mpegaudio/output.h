#pragma once

#include "common/mpeg_header.h"
#include "mpegaudio/samples.h"
#include "vemo/mpegaudio.h"

namespace vemo::mpegaudio {

// Writes the synthesised frame where `pcm.data` points, as `config` asks, and describes it in `pcm`.
void write_pcm(const FrameSamples& samples, MpegHeader header, const zmp123d_cfg& config, zcmn_pcm_buf& pcm);

}  // namespace vemo::mpegaudio
