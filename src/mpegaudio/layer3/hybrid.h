#pragma once

#include "mpegaudio/layer3/granule.h"
#include "mpegaudio/layer3/imdct.h"
#include "mpegaudio/samples.h"

namespace vemo::mpegaudio {

// Takes one channel from spectral lines to subband samples: reordering, alias reduction and the IMDCT, each
// on the subbands with signal only.
class HybridFilter {
 public:
  // Fills the 18 slots from `first_slot` on.
  void run(const GranuleInfo& granule, Spectrum& spectrum, ChannelSamples& samples, int first_slot);
  void clear() { overlap_ = {}; }

 private:
  // Transforms at least `count` subbands, and returns how many.
  int zmp123d_imdct(const GranuleInfo& granule, const Lines& lines, int count, ChannelSamples& samples,
                    int first_slot);

  alignas(32) Overlap overlap_{};
  int previous_nonzero_count_ = 0;
};

}  // namespace vemo::mpegaudio
