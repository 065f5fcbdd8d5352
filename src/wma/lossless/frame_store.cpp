/*
 * Keeps one frame per channel in a single buffer, plane after plane. place_subframe points the
 * channels' `coef` into it, so that decoding writes straight to the output position; end_subframe
 * then updates how much is complete, and read passes on samples from ll_out_pos_. Starting a frame
 * drops what was not read.
 */
#include "wma/lossless/frame_store.h"

#include <algorithm>

namespace vemo::wma::lossless {
namespace {

// How many samples of the frame are complete in every channel and lie before its trimmed end.
int zwmadl_align_pcm_retrv(const zwmad_audio_obj& audio) {
  int complete = audio.stream.frame_size - audio.frame.skip_end;
  // The least filled channel decides: fills of 2048 and 1024 allow 1024.
  for (const zwmad_ch_info& channel : audio.channels()) complete = std::min(complete, channel.sfrm_cfg.fill);
  return std::max(complete, 0);
}

class FrameStore final : public SampleStore {
 public:
  explicit FrameStore(zwmad_audio_obj& audio) : audio_(audio) {}

  bool allocate() { return samples_.allocate(audio_.stream.frame_size * audio_.stream.channels); }

  void reset() override { ll_out_pos_ = complete_ = 0; }

  Status begin_frame() override {
    reset();
    return Status::ok;
  }

  Status place_subframe() override {
    for (const int c : audio_.subframe.channels()) audio_.ch_info[c].coef = plane(c) + audio_.subframe.start;
    return Status::ok;
  }

  Status end_subframe() override {
    complete_ = zwmadl_align_pcm_retrv(audio_);
    return Status::ok;
  }

  int ready() const override { return complete_ - ll_out_pos_; }

  // `count` must not exceed ready(), or samples that are not yet complete would go out.
  Status read(int count, Interleaver& output) override {
    Planes planes{};
    for (int c = 0; c < audio_.stream.channels; ++c) planes[c] = plane(c) + ll_out_pos_;
    output.append(planes, count);
    ll_out_pos_ += count;
    return Status::ok;
  }

 private:
  int32_t* plane(int channel) { return samples_.data() + channel * audio_.stream.frame_size; }

  zwmad_audio_obj& audio_;
  AlignedBuffer<int32_t> samples_;
  int ll_out_pos_ = 0;
  int complete_ = 0;
};

}  // namespace

Status create_frame_store(zwmad_audio_obj& audio) {
  auto store = make_owned<FrameStore>(audio);
  if (!store || !store->allocate()) return Status::no_memory;
  // Installed only once the buffer exists, so a failure leaves audio.store as it was.
  audio.store = std::move(store);
  return Status::ok;
}

}  // namespace vemo::wma::lossless
