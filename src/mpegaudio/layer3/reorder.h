#pragma once

#include "mpegaudio/layer3/granule.h"

namespace vemo::mpegaudio {

// A short band is coded window after window. This interleaves its windows, two lines at a time, which brings
// all the lines of a subband together.
void zmp123d_ro(const BandTable& bands, Spectrum& spectrum);

// Where line `i` (0 to 5) of a window then stands among the 18 of its subband.
constexpr int short_line_index(int window, int i) { return (i / 2 * short_windows + window) * 2 + i % 2; }

}  // namespace vemo::mpegaudio
