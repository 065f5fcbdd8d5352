/*
 * Undoes the fixed prediction, decorrelation and scaling of a run of samples in place. Both
 * predictors are recursive: each sample is restored from earlier output, so they go forward one
 * sample at a time and carry their latest output from call to call in a history.
 */
#include "wma/lossless/fixed_stages.h"

#include <algorithm>

#include "wma/lossless/kernels.h"

namespace vemo::wma::lossless {
namespace {

// The arguments are copies, so that they stay in registers.
template <int Taps>
AcHistory run_ac_filter(const AcFilter filter, AcHistory history, Samples samples) {
  for (int32_t& sample : samples) {
    Wrapping sum = filter.round;
    for (int k = 0; k < Taps; ++k) sum += Wrapping(filter.acf_coef[k]) * history[k];
    // Moves from the oldest entry down, so that none is overwritten before it is copied.
    for (int k = Taps - 1; k > 0; --k) history[k] = history[k - 1];
    history[0] = sample = wrap_add(sample, sum.value >> filter.acf_shift);
  }
  return history;
}

void undo_line_prediction(Samples samples) {
  for (size_t i = 1; i < samples.size(); ++i) {
    // The second sample has no slope yet, so it only repeats the first: residuals 5, 2, 1 become
    // 5, 7, 10.
    const int32_t slope = i > 1 ? wrap_sub(samples[i - 1], samples[i - 2]) : 0;
    samples[i] = wrap_add(samples[i], wrap_add(samples[i - 1], slope));
  }
}

}  // namespace

void undo_decorrelation(Samples first, Samples second) {
  for (size_t i = 0; i < first.size(); ++i) {
    const int32_t difference = second[i];
    // The shift rounds down: mean 7 and difference 3 give 6 and 9.
    const int32_t sample = wrap_sub(first[i], difference >> 1);
    first[i] = sample;
    second[i] = wrap_add(sample, difference);
  }
}

void undo_ac_filter(const AcFilter& filter, AcHistory& history, Samples samples) {
  history = filter.acf_order == 1 ? run_ac_filter<1>(filter, history, samples)
                                  : run_ac_filter<max_acf_order>(filter, history, samples);
}

void zwmadl_noise_fb_flt_dec(Samples samples, int32_t factor) {
  if (factor == 1) return;
  for (int32_t& sample : samples) sample = wrap_mul(sample, factor);
}

void zwmadp_lpc_fltring_inv(const LpcShape& shape, const LpcCoefs& coefs, bool restarts, LpcHistory& history,
                            Samples samples) {
  const int size = static_cast<int>(samples.size());
  const int order = shape.lpc_order;
  const int warm_up = restarts ? std::min(order, size) : 0;
  undo_line_prediction(samples.first(warm_up));
  for (int i = warm_up; i < size; ++i) {
    Wrapping sum = kernel::zwmadp_lpc_flt_inv_lp1(coefs.data(), samples.data(), i, order);
    // Taps that reach before this subframe use the history: at i = 1 with order 3, taps 1 and 2
    // take history[0] and history[1].
    for (int k = i; k < order; ++k) sum += Wrapping(coefs[k]) * history[k - i];
    samples[i] = wrap_sub(samples[i], sum.value >> shape.lpc_shift);
  }
  // Clearing first leaves zeros behind the samples of a subframe shorter than the history.
  history = {};
  std::copy_n(samples.rbegin(), std::min(size, max_lpc_order), history.begin());
}

}  // namespace vemo::wma::lossless
