// The stages that follow the adaptive filters. Each works in place, and its arithmetic wraps.
#pragma once

#include <array>
#include <cstdint>

#include "wma/lossless/lms.h"

namespace vemo::wma::lossless {

inline constexpr int max_acf_order = 4;
inline constexpr int max_lpc_order = 32;

// A short predictor whose coefficients all channels share.
struct AcFilter {
  int acf_order = 1;
  int acf_shift = 0;
  int32_t round = 0;
  std::array<int32_t, max_acf_order> acf_coef{};  // zero beyond the order
};

// The linear predictors of a subframe.
struct LpcShape {
  int lpc_order = 1;
  int lpc_shift = 0;  // the fraction bits of a coefficient
  int lpc_prec = 1;   // ... and its other bits
};

using LpcCoefs = std::array<int32_t, max_lpc_order>;

// The last samples that a stage put out, newest first.
using AcHistory = std::array<int32_t, max_acf_order>;
using LpcHistory = std::array<int32_t, max_lpc_order>;

// From the mean and the difference of two channels back to the first and the second.
void undo_decorrelation(Samples first, Samples second);

void undo_ac_filter(const AcFilter& filter, AcHistory& history, Samples samples);

// Undoes the quantisation.
void zwmadl_noise_fb_flt_dec(Samples samples, int32_t factor);

// A subframe that `restarts` has no history: its first samples are predicted by a straight line.
void zwmadp_lpc_fltring_inv(const LpcShape& shape, const LpcCoefs& coefs, bool restarts, LpcHistory& history,
                            Samples samples);

}  // namespace vemo::wma::lossless
