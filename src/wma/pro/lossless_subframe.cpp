/*
 * Decodes the channels of a lossless subframe one after another. Residuals are read into a shared
 * buffer, turned into samples in place by the prediction stages, and scaled into the channel's
 * `coef`. begin() must follow the header and come before decode(), which continues at the channel
 * and sample where it stopped. Filter histories last from one subframe to the next until a
 * seekable one resets them.
 */
#include "wma/pro/lossless_subframe.h"

#include <algorithm>

#include "wma/lossless/predictor_syntax.h"

namespace vemo::wma::pro {

using lossless::Samples;

bool LosslessSubframe::allocate() {
  return channels_.allocate(audio_.stream.channels) && work_buf_.allocate(audio_.stream.frame_size);
}

void LosslessSubframe::begin() {
  list_index_ = 0;
  progress_ = {};
  if (header_.ll_seekable) zwmadp_llm_verb_reset_all_com_mllm();
}

Status LosslessSubframe::decode(BitInput& bits) {
  const Subframe& subframe = audio_.subframe;
  // The same part of the buffer at each call, so residuals read before an interruption are still
  // there.
  const Samples samples = work_buf_.span().first(subframe.size);
  // Index and progress move on only after a channel has been stored; an early return leaves both
  // for the next call.
  for (; list_index_ < subframe.coded_ch_count; ++list_index_, progress_ = {}) {
    const int c = subframe.coded_ch[list_index_];
    if (audio_.ch_info[c].coded) {
      WMA_TRY(zwmadl_dec_sf_ch_res_mon_u_mllm_pllm(samples, bits));
      WMA_TRY(zwmadl_dec_sf_mon_u_mllm_pllm(channels_[c], samples));
    } else {
      std::ranges::fill(samples, 0);
    }
    store(samples, audio_.ch_info[c].coef);
  }
  return Status::ok;
}

void LosslessSubframe::zwmadp_llm_verb_reset_all_com_mllm() {
  for (const int c : audio_.subframe.channels()) {
    // Takes the shape from the header, which must therefore have been read.
    reset_cascade(channels_[c].cascade, header_.lms[c]);
    channels_[c].acf_hist = {};
    channels_[c].lpc_hist = {};
  }
}

Status LosslessSubframe::read_preamble(Samples samples, BitInput& bits) {
  const int bits_per_sample = audio_.stream.bits_per_sample;
  if (header_.lpc_on) read_lpc_coefs(header_.lpc, lpc_coef_, bits);
  ll_rice_bits_ = bits.number(5);
  if (ll_rice_bits_ > bits_per_sample) return bits.corrupt();
  // The first sample is sent whole, with one bit more than the stream's samples: 17 for 16.
  if (header_.ll_seekable) samples[0] = bits.signed_number(bits_per_sample + 1);
  WMA_TRY(bits.commit());
  // Set after the commit, so an interrupted preamble is read again from its start. The index is 1
  // if the first sample is already in place.
  progress_ = {.has_preamble = true, .ll_sample_idx = header_.ll_seekable};
  return Status::ok;
}

// Reads one channel's residuals, or its raw samples.
Status LosslessSubframe::zwmadl_dec_sf_ch_res_mon_u_mllm_pllm(Samples samples, BitInput& bits) {
  if (header_.ll_raw) return read_raw_samples(audio_.stream.bits_per_sample, progress_, samples, bits);
  if (!progress_.has_preamble) WMA_TRY(read_preamble(samples, bits));
  return read_fixed_residuals(ll_rice_bits_, progress_, samples, bits);
}

// Turns them into samples.
Status LosslessSubframe::zwmadl_dec_sf_mon_u_mllm_pllm(ChannelState& channel, Samples samples) {
  if (header_.ll_raw) return Status::ok;
  const StreamParams& stream = audio_.stream;
  const bool is_mixed = header_.is_mixed();
  // A mixed subframe cannot continue from earlier history, and a pure one needs cascade shapes
  // that have been sent at some time.
  if (!(is_mixed ? header_.ll_seekable : header_.ll_seek_seen)) return report_corruption();

  if (!is_mixed) run_cascade(channel.cascade, lossless::history_width(stream.bits_per_sample), samples);
  if (is_mixed || stream.lpc_syntax) lossless::zwmadl_noise_fb_flt_dec(samples, header_.mllm_step);
  if (!stream.lpc_syntax) {
    // The coefficient has six fraction bits, and 32 is half of 64, for rounding.
    const lossless::AcFilter filter = {.acf_shift = 6, .round = 32, .acf_coef = {header_.acf_coef}};
    undo_ac_filter(filter, channel.acf_hist, samples);
    // The next subframe must not predict from samples that were windowed and folded.
    if (is_mixed) channel.acf_hist = {};
  } else if (header_.lpc_on) {
    zwmadp_lpc_fltring_inv(header_.lpc, lpc_coef_, header_.ll_seekable, channel.lpc_hist, samples);
  }
  // The overlap reverses every subframe.
  if (!is_mixed) std::ranges::reverse(samples);
  return Status::ok;
}

// Raw samples are sent at half their size. At half rate each two samples give their mean.
void LosslessSubframe::store(Samples samples, int32_t* coef) const {
  const int rate_shift = audio_.stream.rate_shift;
  // At half rate the sum of two samples is shifted one less: 6 and 10 give 16, which ends up as 8
  // would at the full shift.
  const int shift = coef_frac_bits + header_.ll_raw - rate_shift;
  for (int i = 0; i < audio_.subframe.size_adj; ++i) {
    coef[i] = (rate_shift ? wrap_add(samples[2 * i], samples[2 * i + 1]) : samples[i]) << shift;
  }
}

}  // namespace vemo::wma::pro
