/*
 * Plain loops for the inner steps of the lossless predictors: dot products over a history, and
 * updates that move coefficients by a sign. The two functions built on lms_loop take a whole span
 * of samples through one filter, where each sample is predicted from the coefficients as they
 * stand before its own residual moves them. Sums wrap modulo 2^32.
 */
#include "wma/lossless/kernels.h"
#include "wma/lossless/lms_loop.h"

namespace vemo::wma::lossless::portable {
namespace {

int32_t dot_product(const int16_t* coefs, const int16_t* hist, int count) {
  // Unsigned, so that overflow wraps and is not undefined. One product of two 16-bit values is at
  // most 2^30 and fits an int.
  uint32_t sum = 0;
  for (int j = 0; j < count; ++j) sum += static_cast<uint32_t>(coefs[j] * hist[j]);
  return static_cast<int32_t>(sum);
}

int32_t zwmadp_lms_pred_16_for1(const int16_t* coefs, const int16_t* hist, int blocks) {
  return dot_product(coefs, hist, 8 * blocks);
}

int32_t zwmadl_lms_pred_32_for1(const int16_t* coefs, const int32_t* hist, int blocks) {
  int32_t sum = 0;
  for (int j = 0; j < 8 * blocks; ++j) sum = wrap_add(sum, wrap_mul<int32_t>(coefs[j], hist[j]));
  return sum;
}

void zwmadl_lms_pred_32_for2(int16_t* __restrict coefs, const int16_t* __restrict upd, int count, int sign) {
  // A sign of 0, from a zero residual, leaves the coefficients as they are. Results beyond 16 bits
  // wrap; they do not saturate.
  for (int j = 0; j < count; ++j) coefs[j] = static_cast<int16_t>(coefs[j] + sign * upd[j]);
}

}  // namespace

int32_t zwmadp_lms_pred_i16_lp(int16_t* coefs, const int16_t* hist, const int16_t* upd, int blocks,
                               int sign) {
  // The sum has to come first, since the next call overwrites the coefficients that it reads.
  const int32_t sum = zwmadp_lms_pred_16_for1(coefs, hist, blocks);
  zwmadl_lms_pred_32_for2(coefs, upd, 8 * blocks, sign);
  return sum;
}

int32_t zwmadl_lms_pred_i32_lp(int16_t* coefs, const int32_t* hist, const int16_t* upd, int blocks,
                               int sign) {
  const int32_t sum = zwmadl_lms_pred_32_for1(coefs, hist, blocks);
  zwmadl_lms_pred_32_for2(coefs, upd, 8 * blocks, sign);
  return sum;
}

VEMO_CLONED void zwmadp_dec_lms_pred_i16_c(zwmadl_lms& filter, Samples samples) {
  lms_loop<zwmadp_lms_pred_i16_lp>(filter, filter.hist16.data(), samples);
}

VEMO_CLONED void zwmadl_lms_predict_32(zwmadl_lms& filter, Samples samples) {
  lms_loop<zwmadl_lms_pred_i32_lp>(filter, filter.hist32.data(), samples);
}

void zwmadl_pre_upd_spd_ch_pos(int16_t* upd, int count) {
  for (int j = 0; j < count; ++j) upd[j] = static_cast<int16_t>(2 * upd[j]);
}

void zwmadl_pre_upd_spd_ch_neg(int16_t* upd, int count) {
  // An arithmetic shift, which rounds down: 16 becomes 8, but 1 becomes 0 and -1 stays -1.
  for (int j = 0; j < count; ++j) upd[j] >>= 1;
}

int32_t zwmadl_mclms_pre_dec_16_lp1(const int16_t* coefs, const int16_t* hist, int count) {
  return dot_product(coefs, hist, count);
}

void zwmadl_lms_upd_32_plus(int16_t* coefs, const int16_t* upd, int count) {
  zwmadl_lms_pred_32_for2(coefs, upd, count, 1);
}

void zwmadl_lms_upd_32_minus(int16_t* coefs, const int16_t* upd, int count) {
  zwmadl_lms_pred_32_for2(coefs, upd, count, -1);
}

int32_t zwmadp_lpc_flt_inv_lp1(const int32_t* coefs, const int32_t* samples, int index, int order) {
  // Early samples have fewer predecessors than the order. At index 3 with order 8, only
  // samples[2], [1] and [0] are read; at index 0 the sum is 0.
  const int taps = std::min(index, order);
  int32_t sum = 0;
  for (int k = 0; k < taps; ++k) sum = wrap_add(sum, wrap_mul(coefs[k], samples[index - 1 - k]));
  return sum;
}

}  // namespace vemo::wma::lossless::portable
