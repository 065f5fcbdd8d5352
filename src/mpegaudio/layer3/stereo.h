// MS and intensity stereo of layer III (ISO/IEC 11172-3, 2.4.3.4; 13818-3, 2.4.3.2).
#pragma once

#include <array>

#include "common/mpeg_header.h"
#include "mpegaudio/layer3/granule.h"
#include "mpegaudio/layer3/scale_factors.h"

namespace vemo::mpegaudio {

using StereoSpectra = std::array<Spectrum, max_channels>;

// Turns the channels of a granule into left and right, if the header says that they are not. `granule` and
// `positions` are those of the right channel.
void zmp123d_js(MpegHeader header, const GranuleInfo& granule, const ScaleFactors& positions,
                StereoSpectra& spectra);

}  // namespace vemo::mpegaudio
