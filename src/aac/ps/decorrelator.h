// Makes a signal that sounds like the mono one and is uncorrelated with it (ISO/IEC 14496-3, 8.6.4.5).
#pragma once

#include "aac/ps/kernels.h"

namespace vemo::aac::ps {

inline constexpr int long_delay = 14;

// Follows the power of one parameter band.
struct TransientDetector {
  int32_t peak;
  int32_t smoothed_power;
  int32_t smoothed_excess;  // of the peak over the power
};

struct DecorrelatorState {
  LinkBuffers links;
  std::array<TransientDetector, max_bands> detectors;
};

// In front of its frame, `mono` has the last long_delay slots of the previous one, which this replaces with
// its own last ones.
void decorrelate(const Layout& layout, DecorrelatorState& state, SubbandSlot* mono, SubbandSlot* output);

}  // namespace vemo::aac::ps
