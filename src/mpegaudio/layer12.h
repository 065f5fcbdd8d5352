// The audio data of layers I and II (ISO/IEC 11172-3, 2.4.3.2 and 2.4.3.3).
#pragma once

#include "common/bytes.h"
#include "common/mpeg_header.h"
#include "mpegaudio/outcome.h"
#include "mpegaudio/samples.h"

namespace vemo::mpegaudio {

// `body` is the frame after its header and CRC word.
Outcome zmp123d_vld_adata_l1(MpegHeader header, Bytes body, FrameSamples& samples);
Outcome zmp123d_vld_adata_l2(MpegHeader header, Bytes body, FrameSamples& samples);

}  // namespace vemo::mpegaudio
