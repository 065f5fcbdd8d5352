#include "wma/overlap_ring.h"

#include <algorithm>

#include "wma/downmix.h"

namespace vemo::wma {
namespace {

// Each channel has a frame and a half: the second half of the previous frame, whose end still waits for its
// overlap, and the current frame. Positions count from the start of the former.
class OverlapRing final : public SampleStore {
 public:
  explicit OverlapRing(zwmad_audio_obj& audio)
      : audio_(audio), frame_(audio.stream.adj_frame), stride_(3 * frame_ / 2) {}

  bool allocate() { return samples_.allocate(stride_ * audio_.stream.channels); }

  void reset() override {
    for (int c = 0; c < audio_.stream.channels; ++c) std::fill_n(plane(c), frame_ / 2, 0);
    pcm_out_pos_ = pcm_ready_end_ = finished_end_ = to_skip_ = 0;
  }

  Status begin_frame() override {
    if (finished_end_ == 0) return Status::ok;
    const int carried_start = finished_end_ - frame_;
    for (int c = 0; c < audio_.stream.channels; ++c) {
      std::copy(plane(c) + finished_end_, plane(c) + stride_, plane(c) + carried_start);
    }
    pcm_out_pos_ = pcm_ready_end_ = carried_start;
    return Status::ok;
  }

  Status place_subframe() override {
    const int position = frame_ / 2 + (audio_.subframe.start >> audio_.stream.rate_shift);
    for (const int c : audio_.subframe.channels()) audio_.ch_info[c].coef = plane(c) + position;
    return Status::ok;
  }

  Status end_subframe() override {
    zwmad_sub_frm_recon(audio_);
    if (audio_.fresh) to_skip_ = start_skip(audio_);
    if (!audio_.subframe.last) return Status::ok;

    finished_end_ = stride_ - longest_unfinished_tail();
    const int skipped = std::min(to_skip_, finished_end_ - pcm_out_pos_);
    to_skip_ -= skipped;
    pcm_out_pos_ += skipped;
    pcm_ready_end_ = std::max(finished_end_ - audio_.frame.skip_end, pcm_out_pos_);
    return Status::ok;
  }

  int ready() const override { return pcm_ready_end_ - pcm_out_pos_; }

  Status read(int count, Interleaver& output) override {
    Planes planes{};
    for (int c = 0; c < audio_.stream.channels; ++c) planes[c] = plane(c) + pcm_out_pos_;
    zwmad_dnmix_fade(audio_.frame, planes, audio_.stream.channels, count);
    output.append(planes, count);
    pcm_out_pos_ += count;
    return Status::ok;
  }

 private:
  int32_t* plane(int channel) { return samples_.data() + channel * stride_; }

  // Version 3 does not know the next size yet, and must expect the longest overlap.
  int longest_unfinished_tail() const {
    int overlap = 0;
    for (const zwmad_ch_info& channel : audio_.channels()) {
      const zwmad_sfrm_cfg& cut = channel.sfrm_cfg;
      overlap = std::max<int>(overlap, std::min(cut.sizes[cut.count - 1], cut.sizes[cut.count]));
    }
    return (overlap >> audio_.stream.rate_shift) / 2;
  }

  zwmad_audio_obj& audio_;
  const int frame_;
  const int stride_;
  AlignedBuffer<int32_t> samples_;
  int pcm_out_pos_ = 0;
  int pcm_ready_end_ = 0;
  int finished_end_ = 0;  // of the latest whole frame, before its end is trimmed
  int to_skip_ = 0;
};

}  // namespace

Status create_overlap_ring(zwmad_audio_obj& audio) {
  auto ring = make_owned<OverlapRing>(audio);
  if (!ring || !ring->allocate()) return Status::no_memory;
  audio.store = std::move(ring);
  return Status::ok;
}

int start_skip(const zwmad_audio_obj& audio) {
  const StreamParams& stream = audio.stream;
  if (audio.subframe.is_lead_in) return 2 * stream.adj_frame;
  if (audio.frame.skip_start) return *audio.frame.skip_start;
  // Everything up to the end of the first overlap, whose other half is missing.
  int overlap = 0;
  for (const zwmad_ch_info& channel : audio.channels()) {
    overlap = std::max(overlap, std::min<int>(channel.sfrm_cfg.size_before, channel.sfrm_cfg.sizes[0]));
  }
  return (stream.adj_frame + (overlap >> stream.rate_shift)) / 2;
}

}  // namespace vemo::wma
