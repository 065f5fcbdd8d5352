/*
 * Predicts the channels jointly, one instant at a time. A prediction is a weighted sum over the
 * interleaved past of all channels plus the finished lower channels of the same instant; the
 * residual is added, and its sign then moves the weights. run_mclms picks the history width, and
 * run_with picks a short path for stereo or the general one. Both paths leave the filter in the
 * same form, so subframes can alternate between them, but they must come in stream order.
 */
#include "wma/lossless/mclms.h"

#include <algorithm>

#include "wma/lossless/kernels.h"
#include "wma/lossless/lms_loop.h"

namespace vemo::wma::lossless {
namespace {

// The samples of all channels at one instant.
using Instant = std::array<int32_t, max_channels>;

// The prediction for a channel, whose lower neighbours in `now` are finished, from the sum over the past.
int32_t finish_prediction(const zwmadl_mclms& filter, int channel, const Instant& now, Wrapping sum) {
  // Entries of `now` from `channel` on may still belong to the previous instant, so the loop stops
  // below it.
  for (int k = 0; k < channel; ++k) sum += Wrapping(filter.cross[channel][k]) * now[k];
  // Rounds to the nearest: at shift 4, 8 is added, so 24 gives 2 and 23 gives 1. At shift 0
  // nothing is added.
  return (sum + rounding_for(filter.shift)).value >> filter.shift;
}

int32_t zwmadl_mclms_predict_dec_16(const zwmadl_mclms& filter, int channel, const Instant& now) {
  const int32_t sum = kernel::zwmadl_mclms_pre_dec_16_lp1(filter.coefs[channel].data(),
                                                          &filter.hist16[filter.recent], filter.row_len);
  return finish_prediction(filter, channel, now, sum);
}

int32_t zwmadl_mclms_predict_dec_32(const zwmadl_mclms& filter, int channel, const Instant& now) {
  // Products with 32-bit history can overflow, so the sum wraps.
  Wrapping sum = 0;
  for (int j = 0; j < filter.row_len; ++j) {
    sum += Wrapping(filter.coefs[channel][j]) * filter.hist32[filter.recent + j];
  }
  return finish_prediction(filter, channel, now, sum);
}

void adapt(zwmadl_mclms& filter, int channel, const Instant& now, int32_t residual) {
  // An exact prediction moves no weight. The choice below knows only plus and minus.
  if (residual == 0) return;
  const auto update = residual > 0 ? kernel::zwmadl_lms_upd_32_plus : kernel::zwmadl_lms_upd_32_minus;
  // `upd` holds the signs of the past samples, so each weight moves by at most 1. The window must
  // still be the one that the prediction used, which is why remember comes later.
  update(filter.coefs[channel].data(), &filter.upd[filter.recent], filter.row_len);
  for (int k = 0; k < channel; ++k) {
    int16_t& weight = filter.cross[channel][k];
    weight = static_cast<int16_t>(weight + sign_of(residual) * sign_of(now[k]));
  }
}

template <typename Entry>
void remember(zwmadl_mclms& filter, Entry* hist, const Instant& now, int channels) {
  // The new instant goes right below the window. `recent` starts at row_len, a multiple of the
  // channel count, and so reaches exactly 0: for stereo at order 2 it goes 4, 2, 0, and is then
  // set back to 4.
  filter.recent -= channels;
  for (int c = 0; c < channels; ++c) {
    hist[filter.recent + c] = history_entry<Entry>(now[c]);
    filter.upd[filter.recent + c] = static_cast<int16_t>(sign_of(now[c]));
  }
  if (filter.recent > 0) return;
  filter.recent = filter.row_len;
  // Moves the window to the upper half, which makes room for the next instants below it.
  std::copy_n(hist, filter.row_len, hist + filter.row_len);
  std::copy_n(filter.upd.data(), filter.row_len, &filter.upd[filter.row_len]);
}

void zwmadl_mclms_predict_updt_16(zwmadl_mclms& filter, const Instant& now, int channels) {
  remember(filter, filter.hist16.data(), now, channels);
}

void zwmadl_mclms_predict_updt_32(zwmadl_mclms& filter, const Instant& now, int channels) {
  remember(filter, filter.hist32.data(), now, channels);
}

template <auto Predict, auto Update>
void run_instants(zwmadl_mclms& filter, const zwmad_audio_obj& audio) {
  const int channels = audio.stream.channels;
  // Channels that are not coded are never written here, so they count as 0 in the cross terms and
  // in the history.
  Instant now{};
  for (int i = 0; i < audio.subframe.size; ++i) {
    for (int c = 0; c < channels; ++c) {
      if (!audio.ch_info[c].coded) continue;
      int32_t& sample = audio.ch_info[c].coef[i];
      // Copied because the sample is overwritten before adapt needs the residual's sign.
      const int32_t residual = sample;
      sample = now[c] = wrap_add(residual, Predict(filter, c, now));
      adapt(filter, c, now, residual);
    }
    // Comes after the last channel, so that all channels of an instant are predicted from the same
    // past.
    Update(filter, now, channels);
  }
}

// The same for two coded channels at order 2, the usual case. Its window is too short to be worth sliding.
template <typename Entry>
void run_short_stereo(zwmadl_mclms& filter, Entry* lasting_hist, const zwmad_audio_obj& audio) {
  // Order 2 times two channels: the newest left and right, then the pair before.
  constexpr int taps = 4;
  const int shift = filter.shift;
  std::array<int32_t, taps> hist;
  std::array<int16_t, taps> upd;
  std::array<std::array<int16_t, taps>, 2> coefs;
  std::copy_n(lasting_hist + filter.recent, taps, hist.begin());
  std::copy_n(&filter.upd[filter.recent], taps, upd.begin());
  for (int c = 0; c < 2; ++c) std::copy_n(filter.coefs[c].begin(), taps, coefs[c].begin());
  int16_t cross = filter.cross[1][0];

  // Predicts and adapts in one pass. Each coefficient enters the sum before it changes, which
  // gives the same result as a prediction followed by adapt. `sum` comes in with the cross term,
  // or 0 for the first channel.
  const auto finish = [&](int channel, int32_t residual, Wrapping sum) {
    for (int j = 0; j < taps; ++j) {
      int16_t& coef = coefs[channel][j];
      sum += Wrapping(coef) * hist[j];
      coef = static_cast<int16_t>(coef + sign_of(residual) * upd[j]);
    }
    return wrap_add(residual, (sum + rounding_for(shift)).value >> shift);
  };
  int32_t* second = audio.ch_info[1].coef;
  for (int32_t& first : Samples(audio.ch_info[0].coef, audio.subframe.size)) {
    const int32_t left = finish(0, first, 0);
    // The right channel also uses the left sample of the same instant, so left must be finished
    // first. `cross` is used here before the next line changes it.
    const int32_t right = finish(1, *second, Wrapping(cross) * left);
    cross = static_cast<int16_t>(cross + sign_of(*second) * sign_of(left));
    // The right-hand side is built before the assignment, so hist[0] and hist[1] are still the
    // previous pair.
    hist = {history_entry<Entry>(left), history_entry<Entry>(right), hist[0], hist[1]};
    upd = {static_cast<int16_t>(sign_of(left)), static_cast<int16_t>(sign_of(right)), upd[0], upd[1]};
    first = left;
    *second++ = right;
  }

  // The window goes back to where it was taken from, as `recent` has not moved. The general path
  // can continue from it.
  std::ranges::copy(hist, lasting_hist + filter.recent);
  std::ranges::copy(upd, &filter.upd[filter.recent]);
  for (int c = 0; c < 2; ++c) std::ranges::copy(coefs[c], filter.coefs[c].begin());
  filter.cross[1][0] = cross;
}

template <auto Predict, auto Update, typename Entry>
void run_with(zwmadl_mclms& filter, Entry* hist, const zwmad_audio_obj& audio) {
  // If either channel is not coded, the general path has to run, as it skips such channels.
  if (filter.order == 2 && audio.stream.channels == 2 && audio.ch_info[0].coded && audio.ch_info[1].coded) {
    run_short_stereo(filter, hist, audio);
  } else {
    run_instants<Predict, Update>(filter, audio);
  }
}

}  // namespace

void zwmadl_mclms_predict_reset(zwmadl_mclms& filter, const MclmsWeights& weights, int channels) {
  const int row_len = weights.order * channels;
  // Sets row_len and `recent` to the same value, so the window starts in the upper half. The
  // arrays not named here become zero.
  filter = {weights, row_len, row_len};
}

VEMO_CLONED void run_mclms(zwmadl_mclms& filter, const zwmad_audio_obj& audio) {
  // Only the history of the chosen width is kept up to date.
  if (history_width(audio.stream.bits_per_sample) == HistoryWidth::narrow) {
    run_with<zwmadl_mclms_predict_dec_16, zwmadl_mclms_predict_updt_16>(filter, filter.hist16.data(), audio);
  } else {
    run_with<zwmadl_mclms_predict_dec_32, zwmadl_mclms_predict_updt_32>(filter, filter.hist32.data(), audio);
  }
}

}  // namespace vemo::wma::lossless
