// Reading a channel's levels into its place.
#pragma once

#include "wma/pro/plus_state.h"

namespace vemo::wma::pro {

// Where the reading of a channel stands.
struct CoefficientReader {
  LevelProgress progress;
  AlignedBuffer<int32_t> levels;  // with extension layers: as they are read, before they are put in place
};

// Before each channel.
void zwmadp_reset_run_level_state(CoefficientReader& reader, int sfrm_size);

// The channel's values start as zeros. Sets its coded_end.
Status zwmadp_inv_rlc_coef_v3_ch(zwmadp_plus_state& plus, CoefficientReader& reader, int channel,
                                 BitInput& bits);
// The same at half rate, which drops the upper half of the spectrum.
Status zwmadp_inv_rlc_coef_v3_ch_ht(zwmadp_plus_state& plus, CoefficientReader& reader, int channel,
                                    BitInput& bits);

// Clears the coefficients, in pairs, that an output at numerator / denominator of the rate cannot hold.
void zwmad_low_pass2(int32_t* coef, int half_size, int numerator, int denominator);

// With channel extension a stereo pair is decoded to one channel: the levels of the two, each times its
// factor, are added.
struct StereoFactors {
  fast_float first;
  fast_float second;
};
StereoFactors zwmadp_stereo_qstep_pair(const SubframeHeader& header, int band);

}  // namespace vemo::wma::pro
