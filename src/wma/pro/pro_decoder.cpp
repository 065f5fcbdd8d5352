/*
 * Decodes the subframes of a Pro stream, from header to DCT-IV. A lossy subframe has its levels
 * read into zeroed spectra, which then go through the channel transform, the weighting and the
 * DCT, with the extension layers called in between; a lossless one goes to its own decoder. The
 * core's header and spectra are shared by all the steps, and the fixed-point shift kept for each
 * channel ties the scaling steps together.
 */
#include "wma/pro/pro_decoder.h"

#include <cmath>

#include "wma/pro/channel_transform.h"
#include "wma/pro/coefficients.h"
#include "wma/pro/lossless_subframe.h"
#include "wma/pro/plus_layers.h"
#include "wma/pro/scaling.h"

namespace vemo::wma::pro {
namespace {

constexpr uint32_t option_adaptive_codes = 0x2000;

// For each size level, where the spectrum of the low-frequency channel ends: at 220 Hz.
std::array<int, max_size_levels> zwmadp_set_sub_woofer_cut_offs(const StreamParams& stream) {
  std::array<int, max_size_levels> cut_offs{};
  for (int level = 0; level < stream.size_levels; ++level) {
    const int size = stream.frame_size >> level;
    // A bin is sample_rate / (2 * size) Hz wide. At 44100 Hz a size of 2048 gives 20.43, and the
    // cut-off is ceil(20.93) = 21; a size of 128 gives 2, which is raised to 4.
    const float bin = static_cast<float>(2 * size * 220) * (1 / static_cast<float>(stream.sample_rate));
    cut_offs[level] = std::min(size, std::max(static_cast<int>(std::ceil(0.5F + bin)), 4));
  }
  return cut_offs;
}

// A call that returns early while reading leaves state_ and list_index_ as they are, so that the
// next one goes on from there. begin_subframe is what starts afresh.
class ProDecoder final : public SubframeDecoder {
 public:
  // plus_ and lossless_ refer to core_, and layers_ to plus_, so the object must not be moved, and
  // the members must keep their order. The table set must outlive the decoder.
  ProDecoder(zwmad_audio_obj& audio, const TableSet& tables)
      : audio_(audio), core_{audio}, plus_{audio, core_, tables}, lossless_(audio, core_.header.lossless) {}

  Status set_up() {
    const StreamParams& stream = audio_.stream;
    if (stream.enc_opts & option_adaptive_codes) {
      if (!plus_.tables.adaptive) return Status::unsupported;
      core_.adaptive = &*plus_.tables.adaptive;
    }
    WMA_TRY(set_up_layers());
    // Needs the options that set_up_layers has just filled in. With base-plus the core's scaling
    // steps are left out.
    core_.is_scaled = !plus_.options.base_plus_enabled;
    // The fractional bits that levels are taken to have when read. With 0 they are whole numbers,
    // and zwmad_post_scale_coeffs_v3 adds the fraction.
    core_.out_shift = core_.is_scaled && stream.bits_per_sample > 16 ? 0 : coef_frac_bits;
    zwmadp_init_bark_resample_matrix(stream, core_.header.bark_resample);
    lfe_cut_offs_ = zwmadp_set_sub_woofer_cut_offs(stream);
    const bool has_room = stream.rate_shift == 0 || work_buf_.allocate(stream.channels * stream.frame_size);
    return has_room && lossless_.allocate() ? Status::ok : Status::no_memory;
  }

  void reset() override {
    if (layers_) layers_->reset();
  }

  void begin_frame() override {
    if (layers_) layers_->begin_frame();
  }

  void begin_subframe() override {
    state_ = State::header;
    core_.header.progress = {};
    list_index_ = 0;
  }

  Status decode_subframe(BitInput& bits) override { return zwmadp_dec_sfrm_highrate(bits); }

 private:
  enum class State : uint8_t { header, coefficients, lossless };

  Status set_up_layers() {
    const StreamParams& stream = audio_.stream;
    // Without both sets of codes the options count as 0, which gives PlusMode::none, and the core
    // is decoded alone.
    const uint32_t adv_opts = plus_.tables.layers && plus_.tables.adaptive ? stream.adv_opts : 0;
    audio_.decoded_layout = zwmadp_adjust_ch_for_cx(adv_opts, stream.adv_opts2, audio_.decoded_layout);
    WMA_TRY(zwmadp_init_plus_params(adv_opts, audio_.decoded_layout, plus_.options));
    if (plus_.options.plus_mode == PlusMode::none) return Status::ok;
    if (stream.channels > audio_.decoded_layout.count) return Status::unsupported;
    layers_ = make_owned<PlusLayers>(plus_);
    if (!layers_ || !reader_.levels.allocate(stream.frame_size)) return Status::no_memory;
    return layers_->zwmadp_init_plus_alloc();
  }

  Status zwmadp_dec_sfrm_highrate(BitInput& bits) {
    if (state_ == State::header) {
      WMA_TRY(zwmad_vld_hdr_sfrm(audio_, core_.header, bits));
      WMA_TRY(begin_values());
    }
    if (state_ == State::lossless) {
      WMA_TRY(lossless_.decode(bits));
    } else {
      WMA_TRY(read_coefficients(bits));
      WMA_TRY(reconstruct());
      leave_work_buf();
    }
    if (layers_) layers_->end_subframe();
    return Status::ok;
  }

  Status begin_values() {
    state_ = core_.header.is_lossless ? State::lossless : State::coefficients;
    if (state_ == State::lossless) {
      lossless_.begin();
    } else {
      // The channel groups and the tile header must be dealt with before any level is read, since
      // reading marks coded bins in the masks.
      if (layers_) WMA_TRY(layers_->after_header());
      prepare_channels();
    }
    return Status::ok;
  }

  // The subframe's channels that have values of their own.
  template <typename Step>
  void for_each_spectrum(Step step) {
    for (const int c : audio_.subframe.channels()) {
      if (!core_.spectra[c].is_derived) step(c, audio_.ch_info[c].coef);
    }
  }

  // At half rate the sample store has room for only half a spectrum.
  void prepare_channels() {
    core_.coded_end = 0;
    for (const int c : audio_.subframe.channels()) {
      // All of the last subframe's state goes, except is_derived, which has been settled before
      // this point.
      core_.spectra[c] = {.shift = core_.out_shift, .is_derived = core_.spectra[c].is_derived};
    }
    for_each_spectrum([&](int c, int32_t*& coef) {
      // `coef` is a reference to the channel's own pointer, so the later steps all work in the
      // buffer until leave_work_buf puts the pointer back.
      if (!work_buf_.empty())
        store_places_[c] = std::exchange(coef, &work_buf_[c * audio_.stream.frame_size]);
      std::fill_n(coef, audio_.subframe.size, 0);
    });
    zwmadp_reset_run_level_state(reader_, audio_.subframe.size);
  }

  void leave_work_buf() {
    if (work_buf_.empty()) return;
    for_each_spectrum([&](int c, int32_t*& coef) {
      std::copy_n(coef, audio_.subframe.size_adj, store_places_[c]);
      coef = store_places_[c];
    });
  }

  Status read_coefficients(BitInput& bits) {
    const Subframe& subframe = audio_.subframe;
    const auto read_channel =
        audio_.stream.rate_shift ? zwmadp_inv_rlc_coef_v3_ch_ht : zwmadp_inv_rlc_coef_v3_ch;
    for (; list_index_ < subframe.coded_ch_count; ++list_index_) {
      const int c = subframe.coded_ch[list_index_];
      if (!audio_.ch_info[c].coded) continue;
      WMA_TRY(read_channel(plus_, reader_, c, bits));
      core_.coded_end = std::max(core_.coded_end, core_.spectra[c].coded_end);
      // Reset only once a channel is complete, so that one broken off midway keeps its place for
      // the next call.
      zwmadp_reset_run_level_state(reader_, subframe.size);
    }
    if (layers_) WMA_TRY(layers_->after_levels());
    // The layers may have moved the end, so it is limited only after them.
    core_.coded_end = std::min(core_.coded_end, subframe.size_adj);
    return Status::ok;
  }

  Status reconstruct() {
    const bool is_silent = core_.is_silent();
    const bool is_scaled = core_.is_scaled && !is_silent;
    const int size = audio_.subframe.size_adj;
    if (plus_.folds_channels() && !suits_channel_extension(audio_.stream, core_.header.groups)) {
      return Status::not_allowed;
    }
    zwmad_ch_xform(core_.header.groups);
    if (!is_silent) WMA_TRY(dequantise());
    if (layers_) WMA_TRY(layers_->after_weighting());
    // With layers a silent subframe still goes on to the DCT, since they can fill in values of
    // their own.
    if (is_silent && !layers_) return Status::ok;

    // The layers can put values above coded_end, so with them the whole spectrum is scaled.
    if (is_scaled) zwmad_pre_scale_coeffs_v3(core_, Headroom::for_dct, layers_ ? size : core_.coded_end);
    // This is 2^31 / size, 1048576 for a size of 2048. Dividing before doubling keeps it within an
    // int.
    const int32_t scale = 2 * ((1 << 30) / audio_.subframe.size);
    for_each_spectrum([&](int, int32_t* coef) { zwmad_audct4(audio_.transform, coef, scale, size); });
    if (is_scaled) zwmad_post_scale_coeffs_v3(core_);
    return Status::ok;
  }

  Status dequantise() {
    const Subframe& subframe = audio_.subframe;
    const int end = layers_ && plus_.tables.switches.whole_band ? subframe.size_adj : core_.coded_end;
    if (core_.is_scaled) {
      // Sets the step of each channel, which the headroom for the weighting is measured with
      // further down.
      WMA_TRY(zwmad_pre_scale_quant_v3(core_));
      zwmad_pre_scale_coeffs_v3(core_, Headroom::for_channel_transform, end);
    }
    if (!plus_.folds_channels()) {
      for (const int pass : {1, 0}) zwmad_inv_mct(audio_, core_.header.groups, pass, end);
    }
    // Measured anew, as the channel transform has changed the values, and now for each channel by
    // itself.
    if (core_.is_scaled) zwmad_pre_scale_coeffs_v3(core_, Headroom::for_weighting, end);
    for (const int c : subframe.channels()) {
      if (core_.spectra[c].is_derived) continue;
      if (c == lfe_channel(audio_.stream.channel_mask)) {
        int32_t* coef = audio_.ch_info[c].coef;
        std::fill(coef + lfe_cut_offs_[audio_.stream.level_of(subframe.size)], coef + subframe.size, 0);
      }
      WMA_TRY(zwmad_inv_weight_spec_v3(core_, c, end));
    }
    return Status::ok;
  }

  zwmad_audio_obj& audio_;
  Core core_;
  zwmadp_plus_state plus_;
  LosslessSubframe lossless_;
  Owned<PlusLayers> layers_;  // null for a stream that is decoded without
  std::array<int, max_size_levels> lfe_cut_offs_{};
  AlignedBuffer<int32_t> work_buf_;  // at half rate: a frame for each channel
  Planes store_places_{};            // ... and where its values belong

  State state_ = State::header;
  int list_index_ = 0;  // of the channel that is being read
  CoefficientReader reader_;
};

}  // namespace

Status create_decoder(zwmad_audio_obj& audio, const TableSet* tables, Owned<SubframeDecoder>& decoder) {
  auto pro = make_owned<ProDecoder>(audio, tables ? *tables : own_tables);
  if (!pro) return Status::no_memory;
  // On failure the caller's `decoder` is left as it was.
  WMA_TRY(pro->set_up());
  decoder = std::move(pro);
  return Status::ok;
}

}  // namespace vemo::wma::pro
