// The forward MDCT, for long-term prediction and for the encoder.
#pragma once

#include <cstdint>

#include "aac/syntax.h"

namespace vemo::aac {

// Windows 2N samples and transforms them into N lines at 1/8 of the standard's scale. N is 128 for
// eight_short, whose blocks take a call each, and 1,024 otherwise. `scratch` has room for N values.
void zaac_mdct(const int16_t* samples, int32_t* scratch, int32_t* lines, WindowSequence sequence,
               WindowShape first_half, WindowShape second_half);

}  // namespace vemo::aac
