// The gains, noise and sinusoids that bring the high bands to an envelope (ISO/IEC 14496-3, 4.6.18.7.2 to 5).
#pragma once

#include "aac/sbr/hf_kernels.h"
#include "aac/sbr/records.h"

namespace vemo::aac::sbr {

// `sinusoids` are those that sound in this envelope. At a transient no noise will be added.
Levels calculate_levels(const ChannelData& data, int envelope, const SinusoidFlags& sinusoids,
                        bool is_transient, const QmfMatrix& matrix);

}  // namespace vemo::aac::sbr
