// The inner loops of the predictors. Sums wrap at 32 bits and coefficients at 16.
#pragma once

#include <cstdint>

#include "common/kernel.h"
#include "wma/lossless/lms.h"

namespace vemo::wma::lossless {

namespace portable {
// One step of an LMS filter of 8 * `blocks` taps: returns the dot product of the coefficients and the
// history, and then adds `sign` (-1, 0 or 1) times the updates to the coefficients.
int32_t zwmadp_lms_pred_i16_lp(int16_t* coefs, const int16_t* hist, const int16_t* upd, int blocks, int sign);
int32_t zwmadl_lms_pred_i32_lp(int16_t* coefs, const int32_t* hist, const int16_t* upd, int blocks, int sign);

// One LMS filter, with narrow or wide history, turns a run of residuals into samples.
void zwmadp_dec_lms_pred_i16_c(zwmadl_lms& filter, Samples samples);
void zwmadl_lms_predict_32(zwmadl_lms& filter, Samples samples);

// Double and halve the updates; `count` is a multiple of 8.
void zwmadl_pre_upd_spd_ch_pos(int16_t* upd, int count);
void zwmadl_pre_upd_spd_ch_neg(int16_t* upd, int count);

// For a row of the multi-channel filter, whose `count` is even: its dot product, and its update either way.
int32_t zwmadl_mclms_pre_dec_16_lp1(const int16_t* coefs, const int16_t* hist, int count);
void zwmadl_lms_upd_32_plus(int16_t* coefs, const int16_t* upd, int count);
void zwmadl_lms_upd_32_minus(int16_t* coefs, const int16_t* upd, int count);

// The sum of coefs[k] * samples[index - 1 - k] over those of the `order` taps that do not lie before
// `samples`.
int32_t zwmadp_lpc_flt_inv_lp1(const int32_t* coefs, const int32_t* samples, int index, int order);
}  // namespace portable

namespace neon {
decltype(portable::zwmadp_lms_pred_i16_lp) zwmadp_lms_pred_i16_lp;
decltype(portable::zwmadl_lms_pred_i32_lp) zwmadl_lms_pred_i32_lp;
decltype(portable::zwmadp_dec_lms_pred_i16_c) zwmadp_dec_lms_pred_i16_c;
decltype(portable::zwmadl_lms_predict_32) zwmadl_lms_predict_32;
decltype(portable::zwmadl_pre_upd_spd_ch_pos) zwmadl_pre_upd_spd_ch_pos;
decltype(portable::zwmadl_pre_upd_spd_ch_neg) zwmadl_pre_upd_spd_ch_neg;
decltype(portable::zwmadl_mclms_pre_dec_16_lp1) zwmadl_mclms_pre_dec_16_lp1;
decltype(portable::zwmadl_lms_upd_32_plus) zwmadl_lms_upd_32_plus;
decltype(portable::zwmadl_lms_upd_32_minus) zwmadl_lms_upd_32_minus;
decltype(portable::zwmadp_lpc_flt_inv_lp1) zwmadp_lpc_flt_inv_lp1;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::wma::lossless
