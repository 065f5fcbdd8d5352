/*
 * Resets and runs a channel's cascade of LMS filters. Each filter rewrites the whole span in place
 * before the next one starts, so the output of one is the residual of the next. Around a
 * transient, parts of the subframe run with a doubled update step, and fast samples that reach
 * past its end are carried to the next subframe in Transients.
 */
#include "wma/lossless/lms.h"

#include <algorithm>

#include "wma/lossless/kernels.h"

namespace vemo::wma::lossless {
namespace {

constexpr int normal_step = 8;

enum class Speed : uint8_t { normal, high };

// The filters are fast on [0, head_end) and on [burst_begin, burst_end).
struct FastRanges {
  int head_end;
  int burst_begin;
  int burst_end;
};

// Consumes the carried count and stores the new one, so it must run just once per subframe. With
// size 2048, position 1536 and nothing carried, the fast part would end at 2560: the burst is
// [1536, 2048) and 512 samples carry over. If the transient starts within the carried part, both
// merge into the head and the burst is empty.
FastRanges take_fast_ranges(Transients& transients, int size) {
  const auto [position, carried] = transients;
  const int fast_end = position < 0 ? carried : std::max(position + size / 2, carried);
  transients.transient_cnt = std::max(fast_end - size, 0);
  const int end = std::min(fast_end, size);
  return position > carried ? FastRanges{carried, position, end} : FastRanges{end, end, end};
}

// Streams from before the LPC syntax scale the start of the array, wherever the live updates are.
void zwmadl_mclms_predict_upd_speed_chng(zwmadl_lms& filter, bool lpc_syntax, Speed speed) {
  int16_t* window = &filter.upd[lpc_syntax ? filter.recent : 0];
  if (speed == Speed::high) {
    // The step only affects updates still to be made, so the stored ones are rescaled as well.
    // lms_loop reads the step once, at its start.
    filter.step = 2 * normal_step;
    kernel::zwmadl_pre_upd_spd_ch_pos(window, filter.order);
  } else {
    filter.step = normal_step;
    kernel::zwmadl_pre_upd_spd_ch_neg(window, filter.order);
  }
}

void run_filter(zwmadl_lms& filter, HistoryWidth width, Samples samples) {
  if (width == HistoryWidth::narrow) {
    kernel::zwmadp_dec_lms_pred_i16_c(filter, samples);
  } else {
    kernel::zwmadl_lms_predict_32(filter, samples);
  }
}

void run_filter_fast(zwmadl_lms& filter, HistoryWidth width, bool lpc_syntax, Samples samples) {
  // Without samples in between, the two changes of speed would cancel out.
  if (samples.empty()) return;
  zwmadl_mclms_predict_upd_speed_chng(filter, lpc_syntax, Speed::high);
  run_filter(filter, width, samples);
  zwmadl_mclms_predict_upd_speed_chng(filter, lpc_syntax, Speed::normal);
}

}  // namespace

void zwmadp_reset_lms_pred(zwmadl_lms& filter, LmsShape shape) {
  // Replaces only the order and shift. The arrays are cleared as far as this order reaches, which
  // is twice the order for those that slide.
  static_cast<LmsShape&>(filter) = shape;
  // The window starts in the upper half, and moves down by one entry per sample until lms_loop
  // copies it up again.
  filter.recent = shape.order;
  filter.step = normal_step;
  std::fill_n(filter.coefs.begin(), shape.order, 0);
  std::fill_n(filter.upd.begin(), 2 * shape.order, 0);
  std::fill_n(filter.hist16.begin(), 2 * shape.order, 0);
  std::fill_n(filter.hist32.begin(), 2 * shape.order, 0);
}

void reset_cascade(Cascade& cascade, const CascadeShape& shape) {
  cascade.lms_count = shape.lms_count;
  for (int f = 0; f < shape.lms_count; ++f) zwmadp_reset_lms_pred(cascade.lms[f], shape.lms[f]);
}

void run_cascade(Cascade& cascade, HistoryWidth width, Samples samples) {
  for (int f = cascade.lms_count - 1; f >= 0; --f) run_filter(cascade.lms[f], width, samples);
}

void zwmadl_lms_predict_helper(Cascade& cascade, HistoryWidth width, bool lpc_syntax, Transients& transients,
                               Samples samples) {
  const FastRanges fast = take_fast_ranges(transients, static_cast<int>(samples.size()));
  const auto range = [&](int begin, int end) { return samples.subspan(begin, end - begin); };
  for (int f = cascade.lms_count - 1; f >= 0; --f) {
    zwmadl_lms& filter = cascade.lms[f];
    // The four calls cover the span without gaps and in order, as each continues from the history
    // that the one before left.
    run_filter_fast(filter, width, lpc_syntax, samples.first(fast.head_end));
    run_filter(filter, width, range(fast.head_end, fast.burst_begin));
    run_filter_fast(filter, width, lpc_syntax, range(fast.burst_begin, fast.burst_end));
    run_filter(filter, width, samples.subspan(fast.burst_end));
  }
}

}  // namespace vemo::wma::lossless
