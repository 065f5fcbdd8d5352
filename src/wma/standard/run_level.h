// Reading the coefficients of one channel. Each pair of a run and a level is an element.
#pragma once

#include <cstdint>
#include <span>

#include "wma/audio.h"
#include "wma/standard/run_level_codes.h"
#include "wma/standard/spectrum.h"

namespace vemo::wma::standard {

struct RunLevelSyntax {
  RunLevelCode code;
  int esc_level_bits;
  int esc_run_bits;
};

// In both, `position` counts the values covered so far: it starts at 0 and is kept between calls. The
// destination has been cleared.

// The LPC and mid-rate modes: the levels as they are.
Status zwmad_vld_dec_coeff_mono(const RunLevelSyntax& syntax, std::span<int32_t> levels, int& position,
                                BitInput& bits);

// The high-rate mode: each level goes, times the step of its band, straight to its place in the coded range.
Status zwmad_vld_recon_coeff_hi(const RunLevelSyntax& syntax, const Subframe& subframe,
                                const ScaledMask& mask, fast_float qstep, int32_t* coef, int& position,
                                BitInput& bits);

}  // namespace vemo::wma::standard
