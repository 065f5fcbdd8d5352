/*
 * Runs the filter bank and the PCM output on four values at a time with NEON. Quad offers the
 * arithmetic that the shared templates for the DCT, the IMDCT and the alias butterflies expect, so
 * one set of formulas serves here with four lanes. Where a kernel needs neighbours from different
 * rows, it transposes blocks of four by four. Loops advance by four, so a slot count that is not a
 * multiple of four runs on into scratch columns.
 */
#include <arm_neon.h>

#include "common/neon_points.h"
#include "mpegaudio/dct32.h"
#include "mpegaudio/kernels.h"
#include "mpegaudio/layer3/alias.h"
#include "mpegaudio/synthesis_window.h"

namespace vemo::mpegaudio::neon {
namespace {

constexpr int quad_lanes = 4;

// Four ScalarSignals.
struct Quad {
  int32x4_t value;

  VEMO_INLINE static Quad load(const int32_t* source) { return {vld1q_s32(source)}; }
  VEMO_INLINE void store(int32_t* destination) const { vst1q_s32(destination, value); }

  VEMO_INLINE Quad operator+(Quad other) const { return {vqaddq_s32(value, other.value)}; }
  VEMO_INLINE Quad operator-(Quad other) const { return {vqsubq_s32(value, other.value)}; }
  // The instruction doubles the product and keeps its upper half, which is the Q31 product; only
  // INT32_MIN times itself saturates.
  VEMO_INLINE Quad operator*(int32_t factor) const { return {vqdmulhq_n_s32(value, factor)}; }
  VEMO_INLINE Quad operator*(Quad factor) const { return {vqdmulhq_s32(value, factor.value)}; }
  VEMO_INLINE Quad operator<<(int count) const {
    // The count goes in a vector because the immediate form needs a compile-time constant. A
    // constant 0 costs no instruction.
    return __builtin_constant_p(count) && count == 0 ? *this : Quad{vqshlq_s32(value, vdupq_n_s32(count))};
  }

  VEMO_INLINE Quad half() const { return {vshrq_n_s32(value, 1)}; }
  VEMO_INLINE Quad wrapping_add(Quad other) const { return {wrap_add(value, other.value)}; }
  VEMO_INLINE Quad wrapping_sub(Quad other) const { return {wrap_sub(value, other.value)}; }
  VEMO_INLINE Quad wrapping_shift_left(int count) const { return {value << count}; }

  VEMO_INLINE Quad reversed() const {
    // Swapping within the halves turns 0 1 2 3 into 1 0 3 2, and swapping the halves gives 3 2 1
    // 0.
    const int32x4_t swapped = vrev64q_s32(value);
    return {vextq_s32(swapped, swapped, 2)};
  }
};

VEMO_INLINE void transpose(Quad* rows) {
  // Pairing rows 0 and 2 first gives a0 c0 a1 c1; zipping that with b0 d0 b1 d1 yields a0 b0 c0
  // d0, the first column.
  const int32x4x2_t even = vzipq_s32(rows[0].value, rows[2].value);
  const int32x4x2_t odd = vzipq_s32(rows[1].value, rows[3].value);
  const int32x4x2_t left = vzipq_s32(even.val[0], odd.val[0]);
  const int32x4x2_t right = vzipq_s32(even.val[1], odd.val[1]);
  rows[0] = {left.val[0]};
  rows[1] = {left.val[1]};
  rows[2] = {right.val[0]};
  rows[3] = {right.val[1]};
}

// columns[i] gets the i-th value of each of four rows.
VEMO_INLINE void load_columns(const int32_t* first_row, int stride, Quad* columns) {
#pragma GCC unroll 4
  for (int row = 0; row < quad_lanes; ++row) columns[row] = Quad::load(first_row + row * stride);
  transpose(columns);
}

VEMO_INLINE void store_columns(const Quad* columns, int32_t* first_row, int stride) {
  // Works on a copy, because the runs of subband_quads overlap: transposing in place would spoil
  // values 14 and 15 before the last run stores them again.
  Quad rows[quad_lanes] = {columns[0], columns[1], columns[2], columns[3]};
  transpose(rows);
#pragma GCC unroll 4
  for (int row = 0; row < quad_lanes; ++row) rows[row].store(first_row + row * stride);
}

// One PCM sample of four slots.
class WindowSum {
 public:
  VEMO_INLINE void add_two_taps(int32x4_t even, int32x4_t odd, int32x2_t factors) {
    // The products are summed in 64 bits without rounding, lanes 0 and 1 in one half, 2 and 3 in
    // the other.
    low_ = vmlal_lane_s32(low_, vget_low_s32(even), factors, 0);
    high_ = vmlal_lane_s32(high_, vget_high_s32(even), factors, 0);
    low_ = vmlal_lane_s32(low_, vget_low_s32(odd), factors, 1);
    high_ = vmlal_lane_s32(high_, vget_high_s32(odd), factors, 1);
  }

  VEMO_INLINE int32x4_t pcm() const {
    constexpr int shift = 32 - pcm_precision;
    const int32x4_t upper_words = vcombine_s32(vshrn_n_s64(low_, 32), vshrn_n_s64(high_, 32));
    // The shift saturates, and a clipped 0x7FFFFFFF has its low bits set. The mask clears them, so
    // clipped samples have no more precision than the rest.
    return vandq_s32(vqshlq_n_s32(upper_words, shift), vdupq_n_s32(-1 << shift));
  }

 private:
  int64x2_t low_ = vdupq_n_s64(0);
  int64x2_t high_ = vdupq_n_s64(0);
};

}  // namespace

void zmp123d_alias_reduction(Lines& lines, int boundaries) {
  for (int i = 0; i < alias_butterflies; i += quad_lanes) {
    const Quad cs = Quad::load(&zmp123d_tbl_ar_csca.cs[i]);
    const Quad ca = Quad::load(&zmp123d_tbl_ar_csca.ca[i]);
    for (int boundary = 1; boundary <= boundaries; ++boundary) {
      int32_t* above = &lines[boundary * subband_lines + i];
      int32_t* below = &lines[boundary * subband_lines - i - quad_lanes];
      Quad low = Quad::load(below).reversed();
      Quad high = Quad::load(above);
      alias_butterfly(low, high, cs, ca);
      low.reversed().store(below);
      high.store(above);
    }
  }
}

void zmp123d_imdct36(const Lines& lines, int count, const ImdctWindow& window, Overlap& overlap,
                     ChannelSamples& samples, int first_slot) {
  for (int subband = 0; subband < count; subband += quad_lanes) {
    // values[i] holds line i of four neighbouring subbands, and after the transform their time
    // slot i. The last run covers 14 to 17, so no access goes past the 18 values.
    std::array<Quad, subband_lines> values;
#pragma GCC unroll 5
    for (const int i : subband_quads)
      load_columns(&lines[subband * subband_lines + i], subband_lines, &values[i]);
    imdct36(values, window, 0, overlap, subband);
#pragma GCC unroll 5
    for (const int i : subband_quads)
      store_columns(&values[i], &samples[subband][first_slot + i], row_stride);
  }
}

void zmp123d_sf_dct64(const ChannelSamples& samples, int slots, DctHistory& history) {
  for (int slot = 0; slot < slots; slot += quad_lanes) {
    std::array<Quad, subbands> values;
#pragma GCC unroll 32
    for (int k = 0; k < subbands; ++k) values[k] = Quad::load(&samples[k][slot]);
    dct(values);
#pragma GCC unroll 32
    // The new slots start at column window_taps; the columns before them hold the older slots that
    // the windowing reaches back to.
    for (int n = 0; n < subbands; ++n) values[n].store(&history[n][window_taps + slot]);
  }
}

void zmp123d_sf_wndowing(const DctHistory& history, int slots, ChannelSamples& samples) {
  for (const WindowPair& pair : zmp123d_tbl_sf_win) {
    for (int slot = 0; slot < slots; slot += quad_lanes) {
      const int32_t* even_row = &history[pair.rows[0]][window_taps + slot];
      const int32_t* odd_row = &history[pair.rows[1]][window_taps + slot];
      WindowSum first;
      WindowSum second;
#pragma GCC unroll 8
      for (int age = 0; age < window_taps; age += 2) {
        const int32x4_t even = vld1q_s32(even_row - age);
        // Even ages come from one row and odd ages from the other, one column further back. For
        // slot 0 the oldest read is column 1, still inside the history.
        const int32x4_t odd = vld1q_s32(odd_row - age - 1);
        first.add_two_taps(even, odd, vld1_s32(&pair.factors[0][age]));
        second.add_two_taps(even, odd, vld1_s32(&pair.factors[1][age]));
      }
      vst1q_s32(&samples[pair.outputs[0]][slot], first.pcm());
      vst1q_s32(&samples[pair.outputs[1]][slot], second.pcm());
    }
  }
}

void zmp123d_mux_l3_2ch_pck(const FrameSamples& samples, int channels, int16_t* pcm) {
  for (int slot = 0; slot < max_slots; slot += quad_lanes) {
    for (int j = 0; j < subbands; j += quad_lanes) {
      Quad left[quad_lanes];
      Quad right[quad_lanes];
      // left[i] now holds four neighbouring samples of slot + i, in output order.
      load_columns(&samples[0][j][slot], row_stride, left);
      load_columns(&samples[1][j][slot], row_stride, right);
#pragma GCC unroll 4
      for (int i = 0; i < quad_lanes; ++i) {
        const int16x4x2_t pair = {{vqrshrn_n_s32(left[i].value, 16), vqrshrn_n_s32(right[i].value, 16)}};
        // Slot 1 and j = 4 give 36, so stereo output starts at pcm[72].
        const int time = (slot + i) * subbands + j;
        if (channels == 2) {
          vst2_s16(&pcm[2 * time], pair);
        } else {
          // The halving add works without overflow and rounds down: 3 and 4 give 3.
          vst1_s16(&pcm[time], vhadd_s16(pair.val[0], pair.val[1]));
        }
      }
    }
  }
}

}  // namespace vemo::mpegaudio::neon
