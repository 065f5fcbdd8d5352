// The windows, twiddles and noise of the SBR kernels.
#pragma once

#include "aac/sbr/qmf_matrix.h"

namespace vemo::aac::sbr {

inline constexpr int analysis_taps = 320;
inline constexpr int synthesis_taps = 640;
inline constexpr int fft_points = 32;
inline constexpr int noise_length = 512;

using Points = Row<fft_points>;

// Q31. The analysis takes every other coefficient.
extern const std::array<int32_t, synthesis_taps> zaacd_tbl_sbr_qmf_coef;
extern const std::array<int32_t, analysis_taps> analysis_window;

// Q30, so that a product has a gain of 1/4. Both banks use the same ones.
extern const Points zaacd_tbl_sbr_pre_fft_64;
extern const Points zaacd_tbl_sbr_post_fft_64;
extern const Points zaacd_tbl_sbr_fft_twf;  // eight for each quarter

// Q31. The start is repeated at the end, so that a slot reads straight on.
extern const Row<noise_length + qmf_bands> zaacd_tbl_noise;

}  // namespace vemo::aac::sbr
