/*
 * Decodes a subframe from its header to time samples in steps that can be taken up again. First
 * come the header and the pairs of each channel in turn, with the progress kept in members, so
 * that a call that stopped early can be repeated. Once all channels are read, levels become
 * coefficients, mid and side become left and right, and the transform runs. The envelopes and the
 * noise generator outlive the subframe.
 */
#include "wma/standard/standard_decoder.h"

#include <algorithm>
#include <cmath>

#include "wma/standard/dequantise.h"
#include "wma/standard/run_level.h"
#include "wma/standard/subframe_header.h"

namespace vemo::wma::standard {
namespace {

// From mid and side to left and right.
VEMO_CLONED void zwmad_inv_mct(int32_t* __restrict mid, int32_t* __restrict side, int count) {
  for (int k = 0; k < count; ++k) {
    const int32_t right = wrap_sub(mid[k], side[k]);
    mid[k] = wrap_add(mid[k], side[k]);
    side[k] = right;
  }
}

class StandardDecoder final : public SubframeDecoder {
 public:
  explicit StandardDecoder(zwmad_audio_obj& audio) : audio_(audio) {}

  Status set_up() {
    WMA_TRY(derive_params(audio_.stream, params_));
    const int size = audio_.stream.frame_size;
    // Memory depends on the mode, so derive_params has to come first. The high-rate mode writes
    // straight to the coefficients and needs neither buffer.
    for (ChannelSpectrum& spectrum : std::span(spectra_).first(audio_.stream.channels)) {
      if (params_.mode != Mode::high_rate && !spectrum.levels.allocate(size)) return Status::no_memory;
      // The spectrum is evaluated up to and including the Nyquist frequency.
      if (params_.mode == Mode::lpc && !spectrum.lpc_weights.values.allocate(size + 1))
        return Status::no_memory;
    }
    return Status::ok;
  }

  // The spectra stay as they are, because a subframe may rely on an envelope sent earlier.
  void begin_subframe() override {
    state_ = State::header;
    header_ = {};
    channel_ = position_ = 0;
  }

  Status decode_subframe(BitInput& bits) override {
    switch (state_) {
      case State::header:
        WMA_TRY(zwmad_vld_hdr_sfrm(audio_, params_, header_, spectra_, bits));
        qstep_ = zwmads_iq_calc_qstep(header_.quant_idx);
        clear_spectra();
        // Set only after the clearing, which must happen once: a repeated call skips it and keeps
        // the values already read.
        state_ = State::coefficients;
        [[fallthrough]];
      case State::coefficients:
        // `position_` returns to 0 only when a channel is done. If read_channel fails, both
        // counters stay and the next call goes on in the same channel.
        for (; channel_ < audio_.stream.channels; ++channel_, position_ = 0) WMA_TRY(read_channel(bits));
    }
    // Has to come before transform(), since in the high-rate mode the values looked at are the
    // coefficients themselves.
    audio_.subframe.is_lead_in = audio_.fresh && is_lead_in();
    WMA_TRY(dequantise());
    transform();
    return Status::ok;
  }

 private:
  enum class State : uint8_t { header, coefficients };

  // Where a channel's pairs are decoded to.
  std::span<int32_t> values_of(int c) {
    if (params_.mode == Mode::high_rate)
      return {audio_.ch_info[c].coef, static_cast<size_t>(audio_.subframe.size)};
    return spectra_[c].levels.span().first(spectra_[c].coef_count);
  }

  void clear_spectra() {
    for (int c = 0; c < audio_.stream.channels; ++c) {
      std::fill_n(audio_.ch_info[c].coef, audio_.subframe.size, 0);
      if (params_.mode != Mode::high_rate) std::ranges::fill(values_of(c), 0);
    }
  }

  Status read_channel(BitInput& bits) {
    if (audio_.ch_info[channel_].coded) WMA_TRY(read_coefficients(bits));
    // Version 1 aligns after every channel, even one that is not coded.
    if (audio_.stream.version == 1) bits.align();
    return bits.commit();
  }

  Status read_coefficients(BitInput& bits) {
    // The run field of an escape is sized for the whole frame, not the subframe: 11 bits for 2048.
    const RunLevelSyntax syntax = {run_level_code(params_.table_set, header_.mid_side && channel_ == 1),
                                   header_.esc_level_bits(), zwmad_log2(audio_.stream.frame_size)};
    if (params_.mode != Mode::high_rate)
      return zwmad_vld_dec_coeff_mono(syntax, values_of(channel_), position_, bits);
    const Mask& mask = spectra_[channel_].mask;
    // No mask has arrived yet, so there is nothing to scale the levels by.
    if (mask.sfrm_size == 0) return Status::corrupt;
    return zwmad_vld_recon_coeff_hi(syntax, audio_.subframe,
                                    ScaledMask(audio_.stream, mask, audio_.subframe.size), qstep_,
                                    audio_.ch_info[channel_].coef, position_, bits);
  }

  // The encoder's mark for it: every channel is coded, yet none has a level.
  bool is_lead_in() {
    if (!is_any_coded(audio_)) return false;
    for (int c = 0; c < audio_.stream.channels; ++c) {
      // With mid and side, one coded channel is enough. Otherwise a single uncoded channel rules
      // the mark out.
      if (!audio_.ch_info[c].coded && !header_.mid_side) return false;
      if (std::ranges::any_of(values_of(c), [](int32_t value) { return value != 0; })) return false;
    }
    return true;
  }

  Status dequantise() {
    const Dequantiser dequantiser = {params_, audio_.subframe, qstep_, noise_};
    for (int c = 0; c < audio_.stream.channels; ++c) {
      const zwmad_ch_info& channel = audio_.ch_info[c];
      // An uncoded channel keeps its cleared coefficients, and the high-rate mode has already
      // applied its steps while reading.
      if (!channel.coded || params_.mode == Mode::high_rate) continue;
      WMA_TRY(params_.mode == Mode::lpc
                  ? zwmads_iq_lo(dequantiser, spectra_[c], channel.coef)
                  : zwmads_iq_mid(dequantiser, audio_.stream, spectra_[c], channel.coef));
    }
    return Status::ok;
  }

  void transform() {
    if (!is_any_coded(audio_)) return;
    const int size = audio_.subframe.size;
    if (header_.mid_side) zwmad_inv_mct(audio_.ch_info[0].coef, audio_.ch_info[1].coef, size);
    // With frames of 2048, version 1 scales by sqrt(1 / 1024) = 1/32 at every subframe size.
    // Version 2 goes by the subframe: 1/256 for a size of 512.
    const float scale = audio_.stream.version == 1
                            ? std::sqrt(2 / static_cast<float>(audio_.stream.frame_size))
                            : 2 / static_cast<float>(size);
    for (const zwmad_ch_info& channel : audio_.channels()) {
      // After mid and side are undone, both channels can hold a signal even if only one was coded.
      if (channel.coded || header_.mid_side) zwmad_dct4_std(audio_.transform, channel.coef, scale, size);
    }
  }

  // Held by reference, so it has to outlive the decoder.
  zwmad_audio_obj& audio_;
  Params params_;
  Spectra spectra_;
  NoiseGenerator noise_;

  State state_ = State::header;
  SubframeHeader header_;
  // Kept here because a repeated call does not read the header again.
  fast_float qstep_{};
  int channel_ = 0;   // whose coefficients are being read
  int position_ = 0;  // among them
};

}  // namespace

Status create_decoder(zwmad_audio_obj& audio, Owned<SubframeDecoder>& decoder) {
  auto standard = make_owned<StandardDecoder>(audio);
  if (!standard) return Status::no_memory;
  WMA_TRY(standard->set_up());
  // Handed over only after set_up has succeeded; on failure the caller's `decoder` is unchanged.
  decoder = std::move(standard);
  return Status::ok;
}

}  // namespace vemo::wma::standard
