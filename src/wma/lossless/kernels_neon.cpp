/*
 * Computes the predictors' inner loops with NEON, in lanes that are folded into one wrapping sum
 * at the end. Narrow and wide histories share lms_step and differ only in the overload of
 * add_products that it picks; lms_loop applies the resulting kernels to whole runs. Rows and tap
 * counts that do not fill a vector are finished with scalar code.
 */
#include <arm_neon.h>

#include "wma/lossless/kernels.h"
#include "wma/lossless/lms_loop.h"

namespace vemo::wma::lossless::neon {
namespace {

// In unsigned lanes, which wrap as the portable sums do: a signed vector sum that overflows is undefined.
VEMO_INLINE int32_t sum_of_lanes(int32x4_t sums) {
  const uint32x4_t lanes = vreinterpretq_u32_s32(sums);
  const uint32x2_t pair = vadd_u32(vget_low_u32(lanes), vget_high_u32(lanes));
  return static_cast<int32_t>(vget_lane_u32(vpadd_u32(pair, pair), 0));
}

// Each adds the products of eight coefficients and as many entries of a history.
VEMO_INLINE int32x4_t add_products(int32x4_t sums, int16x8_t coefs, const int16_t* hist) {
  const int16x8_t entries = vld1q_s16(hist);
  sums = vmlal_s16(sums, vget_low_s16(coefs), vget_low_s16(entries));
  return vmlal_s16(sums, vget_high_s16(coefs), vget_high_s16(entries));
}

VEMO_INLINE int32x4_t add_products(int32x4_t sums, int16x8_t coefs, const int32_t* hist) {
  // Widened coefficients match the 32-bit history; each lane keeps the low 32 bits of its product,
  // so the sum wraps.
  sums = vmlaq_s32(sums, vmovl_s16(vget_low_s16(coefs)), vld1q_s32(hist));
  return vmlaq_s32(sums, vmovl_s16(vget_high_s16(coefs)), vld1q_s32(hist + 4));
}

// Predicts and adapts in one pass. Each block is loaded once and multiplied before its update is
// stored, so the result comes from the old coefficients. The loop tests at its end, so `blocks`
// must be at least 1.
template <typename Entry>
VEMO_INLINE int32_t lms_step(int16_t* coefs, const Entry* hist, const int16_t* upd, int blocks, int sign) {
  // Multiplying by the sign avoids a branch: with 0 the coefficients are stored back unchanged.
  const int16x8_t signs = vdupq_n_s16(static_cast<int16_t>(sign));
  int32x4_t sums = vdupq_n_s32(0);
  do {
    const int16x8_t block = vld1q_s16(coefs);
    sums = add_products(sums, block, hist);
    vst1q_s16(coefs, vmlaq_s16(block, vld1q_s16(upd), signs));
    coefs += 8;
    hist += 8;
    upd += 8;
  } while (--blocks > 0);
  return sum_of_lanes(sums);
}

template <int Sign>
VEMO_INLINE void update_row(int16_t* coefs, const int16_t* upd, int count) {
  for (; count >= 4; count -= 4, coefs += 4, upd += 4) {
    const int16x4_t row = vld1_s16(coefs);
    vst1_s16(coefs, Sign > 0 ? vadd_s16(row, vld1_s16(upd)) : vsub_s16(row, vld1_s16(upd)));
  }
  // As `count` is even, either nothing or exactly two entries remain: a row of 6 is one vector and
  // two scalars.
  if (count == 0) return;
  for (int j = 0; j < 2; ++j) coefs[j] = static_cast<int16_t>(coefs[j] + Sign * upd[j]);
}

}  // namespace

int32_t zwmadp_lms_pred_i16_lp(int16_t* coefs, const int16_t* hist, const int16_t* upd, int blocks,
                               int sign) {
  return lms_step(coefs, hist, upd, blocks, sign);
}

int32_t zwmadl_lms_pred_i32_lp(int16_t* coefs, const int32_t* hist, const int16_t* upd, int blocks,
                               int sign) {
  return lms_step(coefs, hist, upd, blocks, sign);
}

// Flattening asks the compiler to inline the step into the loop, which saves a call per sample.
[[gnu::flatten]] void zwmadp_dec_lms_pred_i16_c(zwmadl_lms& filter, Samples samples) {
  lms_loop<zwmadp_lms_pred_i16_lp>(filter, filter.hist16.data(), samples);
}

[[gnu::flatten]] void zwmadl_lms_predict_32(zwmadl_lms& filter, Samples samples) {
  lms_loop<zwmadl_lms_pred_i32_lp>(filter, filter.hist32.data(), samples);
}

void zwmadl_pre_upd_spd_ch_pos(int16_t* upd, int count) {
  for (int j = 0; j < count; j += 8) vst1q_s16(upd + j, vshlq_n_s16(vld1q_s16(upd + j), 1));
}

void zwmadl_pre_upd_spd_ch_neg(int16_t* upd, int count) {
  // The shift is arithmetic and rounds down, so -3 becomes -2 and -1 stays -1.
  for (int j = 0; j < count; j += 8) vst1q_s16(upd + j, vshrq_n_s16(vld1q_s16(upd + j), 1));
}

int32_t zwmadl_mclms_pre_dec_16_lp1(const int16_t* coefs, const int16_t* hist, int count) {
  int32x4_t sums = vdupq_n_s32(0);
  for (; count >= 4; count -= 4, coefs += 4, hist += 4)
    sums = vmlal_s16(sums, vld1_s16(coefs), vld1_s16(hist));
  const int32_t sum = sum_of_lanes(sums);
  // Again two entries may remain. A product of two 16-bit values fits an int, so only the
  // additions need to wrap.
  return count == 0 ? sum : wrap_add(wrap_add(sum, coefs[0] * hist[0]), coefs[1] * hist[1]);
}

void zwmadl_lms_upd_32_plus(int16_t* coefs, const int16_t* upd, int count) {
  update_row<1>(coefs, upd, count);
}

void zwmadl_lms_upd_32_minus(int16_t* coefs, const int16_t* upd, int count) {
  update_row<-1>(coefs, upd, count);
}

int32_t zwmadp_lpc_flt_inv_lp1(const int32_t* coefs, const int32_t* samples, int index, int order) {
  // Stops at the first sample of the run, so no load reaches before `samples`; the caller adds the
  // remaining taps from its history.
  const int taps = std::min(index, order);
  int32x4_t sums = vdupq_n_s32(0);
  int k = 0;
  for (; k + 4 <= taps; k += 4) {
    // Coefficients run forward while samples run backward, so each group of four is reversed: a b
    // c d becomes b a d c within the pairs, and swapping the halves gives d c b a. At index 10 the
    // first load is samples 6 to 9, and coefs[0] meets sample 9.
    const int32x4_t swapped = vrev64q_s32(vld1q_s32(samples + index - 4 - k));
    sums = vmlaq_s32(sums, vld1q_s32(coefs + k), vextq_s32(swapped, swapped, 2));
  }
  int32_t sum = sum_of_lanes(sums);
  for (; k < taps; ++k) sum = wrap_add(sum, wrap_mul(coefs[k], samples[index - 1 - k]));
  return sum;
}

}  // namespace vemo::wma::lossless::neon
