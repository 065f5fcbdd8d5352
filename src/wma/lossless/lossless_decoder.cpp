/*
 * Decodes a subframe as a state machine: header, then the channels one by one, then the stages
 * that need all channels at once. The position is kept in state_, ch_iter_ and progress_, so a
 * call that returned early can be followed by one that goes on from there. Predictor state lasts
 * from tile to tile until a reset tile (ll_seekable) restarts it. All work is done in place in
 * each channel's `coef`.
 */
#include "wma/lossless/lossless_decoder.h"

#include <algorithm>

#include "wma/lossless/residuals.h"
#include "wma/lossless/tile_header.h"
#include "wma/subframe.h"

namespace vemo::wma::lossless {
namespace {

// What a channel carries from tile to tile.
struct ChannelState {
  Cascade cascade;
  Transients transients;
  AdaptiveRice code;
  AcHistory acf_hist{};
  LpcHistory lpc_hist{};
};

// A reset tile scales the mean that it sends by this, whatever its ll_movave.
constexpr int sent_mean_shift = 6;

class LosslessDecoder final : public SubframeDecoder {
 public:
  explicit LosslessDecoder(zwmad_audio_obj& audio) : audio_(audio), stream_(audio.stream) {}

  // Must succeed before the first subframe, since channels_ has no elements until then.
  bool allocate() { return channels_.allocate(stream_.channels); }

  // Rewinds only the reading position. Predictors, stages and ll_seek_seen_ carry over.
  void begin_subframe() override {
    state_ = State::open;
    header_.progress = {};
    ch_iter_ = 0;
    progress_ = {};
  }

  Status decode_subframe(BitInput& bits) override { return zwmadl_dec_sfrm_lossless(bits); }

 private:
  enum class State : uint8_t { open, header, samples };

  Status zwmadl_dec_sfrm_lossless(BitInput& bits) {
    switch (state_) {
      case State::open:
        WMA_TRY(open_v3_subframe(audio_));
        state_ = State::header;
        [[fallthrough]];
      case State::header:
        WMA_TRY(read_tile_header(audio_, header_, bits));
        if (header_.ll_seekable) restart_predictors();
        // Before the first reset tile there are no predictors to continue from, so only raw tiles
        // can be decoded.
        if (!header_.ll_raw && !ll_seek_seen_) return report_corruption(bad_structure_text);
        state_ = State::samples;
        [[fallthrough]];
      case State::samples:
        // progress_ is cleared only after a channel is complete. On an early return it stays with
        // ch_iter_, and the next call resumes in the middle of that channel.
        for (; ch_iter_ < stream_.channels; ++ch_iter_, progress_ = {}) WMA_TRY(read_channel(ch_iter_, bits));
    }
    // Waits for the last channel, because the first stages combine samples of several.
    if (!header_.ll_raw) reconstruct();
    for (int c = 0; c < stream_.channels; ++c)
      zwmadl_noise_fb_flt_dec(samples_of(c), 1 << header_.ll_pad_bits);
    return Status::ok;
  }

  Samples samples_of(int c) const {
    return {audio_.ch_info[c].coef, static_cast<size_t>(audio_.subframe.size)};
  }

  // Between reset tiles the stages come from stages_, not from the current header, so they are
  // copied here.
  void restart_predictors() {
    ll_seek_seen_ = true;
    stages_ = header_.stages;
    if (stages_.ll_mclms_on) zwmadl_mclms_predict_reset(mclms_, header_.mclms, stream_.channels);
    for (int c = 0; c < stream_.channels; ++c) {
      ChannelState& channel = channels_[c];
      reset_cascade(channel.cascade, header_.channels[c].cascade);
      // This has to follow reset_cascade, which sets the coefficients to zero.
      for (int f = 0; header_.lms_coefs_sent && f < channel.cascade.lms_count; ++f) {
        channel.cascade.lms[f].coefs = header_.channels[c].coefs_sent[f];
      }
      channel.transients = {};
      channel.code = {.ll_movave = stages_.ll_movave};
      channel.acf_hist = {};
      channel.lpc_hist = {};
    }
  }

  // Leaves the samples of a raw tile, and otherwise what the channel's own filters make of its residuals.
  Status read_channel(int c, BitInput& bits) {
    const Samples samples = samples_of(c);
    if (header_.ll_raw) {
      return read_raw_samples(stream_.bits_per_sample - header_.ll_pad_bits, progress_, samples, bits);
    }
    // The channel's filters and code do not advance here. run_mclms relies on the zeros.
    if (!audio_.ch_info[c].coded) {
      std::ranges::fill(samples, 0);
      return Status::ok;
    }
    ChannelState& channel = channels_[c];
    // On a resumed call the preamble has already been consumed; reading it again would take
    // residual bits for its fields.
    if (!progress_.has_preamble) WMA_TRY(read_preamble(channel, samples, bits));
    WMA_TRY(read_adaptive_residuals(channel.code, progress_, samples, bits));
    // Reached only once all residuals are in, as the filters overwrite them and move their own
    // state on.
    zwmadl_lms_predict_helper(channel.cascade, history_width(stream_.bits_per_sample), stream_.lpc_syntax,
                              channel.transients, samples);
    return Status::ok;
  }

  Status read_preamble(ChannelState& channel, Samples samples, BitInput& bits) {
    const int size = audio_.subframe.size;
    // The position takes as many bits as the size needs: 11 for 2048, which gives 0 to 2047.
    channel.transients.transient_pos = bits.flag() ? bits.number(floor_log2(size)) : -1;
    if (header_.ll_seekable) {
      // The whole reset tile adapts fast, and a transient in its second half extends that into the
      // next subframe.
      channel.transients.transient_cnt = size;
      channel.code.ave_sum = bits.read(stream_.bits_per_sample) << sent_mean_shift;
      samples[0] = bits.signed_number(stream_.bits_per_sample + stages_.ll_decorr);
    }
    WMA_TRY(bits.commit());
    // Set only after the commit, so an interrupted preamble is read again from its start. In a
    // reset tile the residuals begin at index 1, since samples[0] has just been read.
    progress_ = {.has_preamble = true, .ll_sample_idx = header_.ll_seekable};
    return Status::ok;
  }

  // Each stage works on the output of the one before, so their order is fixed.
  void reconstruct() {
    if (stages_.ll_mclms_on) run_mclms(mclms_, audio_);
    if (stages_.ll_decorr && stream_.channels == 2) undo_decorrelation(samples_of(0), samples_of(1));
    for (int c = 0; c < stream_.channels; ++c) {
      ChannelState& channel = channels_[c];
      const Samples samples = samples_of(c);
      if (stages_.ll_acf_on) undo_ac_filter(stages_.ac_filter, channel.acf_hist, samples);
      zwmadl_noise_fb_flt_dec(samples, stages_.ll_quant_step);
      if (header_.lpc_on) {
        zwmadp_lpc_fltring_inv(header_.lpc, header_.channels[c].lpc_coef, header_.ll_seekable,
                               channel.lpc_hist, samples);
      }
    }
  }

  // Held by reference, as is the stream within it: the object must outlive the decoder.
  zwmad_audio_obj& audio_;
  const StreamParams& stream_;

  // The current tile.
  State state_ = State::open;
  // Kept between calls, because it also holds the progress of a header that is only partly read.
  TileHeader header_;
  int ch_iter_ = 0;
  ChannelProgress progress_;

  // Since the latest reset tile. This outlasts a discontinuity.
  bool ll_seek_seen_ = false;
  Stages stages_;
  zwmadl_mclms mclms_;
  AlignedBuffer<ChannelState> channels_;
};

}  // namespace

Status create_decoder(zwmad_audio_obj& audio, Owned<SubframeDecoder>& decoder) {
  auto created = make_owned<LosslessDecoder>(audio);
  // The caller's `decoder` is left untouched unless both allocations succeed.
  if (!created || !created->allocate()) return Status::no_memory;
  decoder = std::move(created);
  return Status::ok;
}

}  // namespace vemo::wma::lossless
