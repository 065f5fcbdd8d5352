// The cascade of sign-sign LMS filters that predicts one channel from its own past.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/fixed_point.h"

namespace vemo::wma::lossless {

inline constexpr int max_lms_filters = 4;
inline constexpr int max_lms_order = 256;
inline constexpr int max_filter_shift = 12;  // of every predictor

using Samples = std::span<int32_t>;

// Filters keep their history in 16 bits if the stream's samples fit, and otherwise in 32.
enum class HistoryWidth : uint8_t { narrow, wide };

constexpr HistoryWidth history_width(int bits_per_sample) {
  return bits_per_sample <= 16 ? HistoryWidth::narrow : HistoryWidth::wide;
}

constexpr int sign_of(int32_t value) { return (value > 0) - (value < 0); }
constexpr int32_t rounding_for(int shift) { return 1 << shift >> 1; }

struct LmsShape {
  int order = 8;  // a multiple of 8
  int shift = 0;  // the fraction bits of the coefficients
};

// The history and the updates slide down through arrays of twice the order, so that the `order` entries from
// `recent` on, newest first, are always in one piece.
struct zwmadl_lms : LmsShape {
  int recent = 0;
  int step = 0;  // the size of a new update
  alignas(32) std::array<int16_t, max_lms_order> coefs{};
  std::array<int16_t, 2 * max_lms_order> upd{};  // what each coefficient gains from a positive residual
  std::array<int16_t, 2 * max_lms_order> hist16{};
  std::array<int32_t, 2 * max_lms_order> hist32{};
};

struct CascadeShape {
  int lms_count = 0;
  std::array<LmsShape, max_lms_filters> lms;

  std::span<LmsShape> filters() { return std::span(lms).first(lms_count); }
};

// The filters are in the encoder's order; the decoder runs them from the last to the first.
struct Cascade {
  int lms_count = 0;
  std::array<zwmadl_lms, max_lms_filters> lms;

  std::span<zwmadl_lms> filters() { return std::span(lms).first(lms_count); }
};

// The filters adapt twice as fast for half a subframe from a transient on.
struct Transients {
  int transient_pos = -1;  // in the current subframe; -1 for none
  int transient_cnt = 0;   // fast samples that are left over from earlier subframes
};

// Forgets the past, and sets all coefficients to zero.
void zwmadp_reset_lms_pred(zwmadl_lms& filter, LmsShape shape);
void reset_cascade(Cascade& cascade, const CascadeShape& shape);

// These turn the residuals of a subframe into samples. The first stays at normal speed.
void run_cascade(Cascade& cascade, HistoryWidth width, Samples samples);
void zwmadl_lms_predict_helper(Cascade& cascade, HistoryWidth width, bool lpc_syntax, Transients& transients,
                               Samples samples);

}  // namespace vemo::wma::lossless
