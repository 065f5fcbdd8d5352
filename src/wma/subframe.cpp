/*
 * Steps the channels of a frame through their subframes. Each channel has its own record of sizes,
 * with an index to the current one and a fill that counts the samples already taken. Opening a
 * subframe picks the channels that take part, derives its ranges and advances their fill; closing
 * it advances their index. When every channel is full, closing also starts the next frame's
 * records, carrying over the neighbouring sizes. Openings and closings must therefore alternate.
 */
#include "wma/subframe.h"

#include <algorithm>

namespace vemo::wma {
namespace {

void zwmad_set_adj_vals(Subframe& subframe, int rate_shift) {
  subframe.size_adj = subframe.size >> rate_shift;
  // At half the output rate, coefficients from size_adj upwards have no place in the output.
  subframe.adj_coef_end = std::min(subframe.coef_end, subframe.size_adj);
}

// Derives what depends on the subframe's size and on those of its neighbours.
Status zwmad_aud_adpt_sfrm_cfg(zwmad_audio_obj& audio) {
  const StreamParams& stream = audio.stream;
  Subframe& subframe = audio.subframe;
  // The range scales with the size: an end of 1864 in a frame of 2048 becomes 932 in a subframe of
  // 1024.
  subframe.coef_start = stream.coef_start_frame * subframe.size / stream.frame_size;
  subframe.coef_end = stream.coef_end_frame * subframe.size / stream.frame_size;
  subframe.overlap = {};
  zwmad_set_adj_vals(subframe, stream.rate_shift);
  for (const int c : subframe.channels()) {
    zwmad_ch_info& channel = audio.ch_info[c];
    channel.prev_size_adj = channel.sfrm_cfg.previous_size() >> stream.rate_shift;
    // The following size must already be in the record, which is why open_standard_subframe reads
    // it beforehand.
    channel.next_size_adj = channel.sfrm_cfg.sizes[channel.sfrm_cfg.index + 1] >> stream.rate_shift;
  }
  if (stream.coding == Coding::lossless) return Status::ok;

  // Must precede bands_of, which would index past the derived layouts for a size below the
  // smallest level.
  if (stream.level_of(subframe.size) >= stream.size_levels || subframe.size_adj < min_transform_size) {
    return report_corruption();
  }
  subframe.bands = &stream.bands_of(subframe.size);
  return Status::ok;
}

// Takes the subframe's stretch of its channels, and gets them room in the sample store.
Status zwmad_aud_adpt_sfrm_cfgdec(zwmad_audio_obj& audio) {
  Subframe& subframe = audio.subframe;
  for (const int c : subframe.channels()) audio.ch_info[c].sfrm_cfg.fill += subframe.size;
  // Tested after the fill has advanced, so the subframe that completes the final channel counts as
  // the last.
  subframe.last = std::ranges::all_of(audio.channels(), [&](const zwmad_ch_info& channel) {
    return channel.sfrm_cfg.fill == audio.stream.frame_size;
  });
  return audio.store->place_subframe();
}

Status open_subframe(zwmad_audio_obj& audio) {
  const auto fill_of = [](const zwmad_ch_info& channel) { return channel.sfrm_cfg.fill; };
  // Among equally lagging channels the first decides the size. If channel 0 has 2048 and channel 1
  // has 1024 twice, channel 0 goes alone first, then channel 1 in two subframes.
  const zwmad_sfrm_cfg& lagging = std::ranges::min_element(audio.channels(), {}, fill_of)->sfrm_cfg;
  Subframe& subframe = audio.subframe;
  subframe.start = lagging.fill;
  subframe.size = lagging.sizes[lagging.index];
  subframe.coded_ch_count = 0;
  for (int c = 0; c < audio.stream.channels; ++c) {
    const zwmad_sfrm_cfg& cut = audio.ch_info[c].sfrm_cfg;
    if (cut.fill == subframe.start && cut.sizes[cut.index] == subframe.size) {
      subframe.coded_ch[subframe.coded_ch_count++] = static_cast<uint8_t>(c);
    }
  }
  WMA_TRY(zwmad_aud_adpt_sfrm_cfg(audio));
  return zwmad_aud_adpt_sfrm_cfgdec(audio);
}

// The sizes come by value, so a caller may take them from the very record that is overwritten
// here.
void start_cut(zwmad_sfrm_cfg& cut, int size_before, int first_size) {
  cut = {.count = 1, .size_before = size_before, .sizes = {static_cast<int16_t>(first_size)}};
}

}  // namespace

int read_standard_size(const StreamParams& stream, BitInput& bits) {
  if (!stream.var_sfrm()) return stream.frame_size;
  // With at most 16 subframes the field has 3 bits. In a frame of 2048, a 3 gives 256, while a 5
  // gives 64, below the minimum of 128, and so 0.
  const int size = stream.frame_size >> bits.read(zwmad_log2(zwmad_log2(stream.max_sfrm)) + 1);
  return size >= stream.min_sfrm_size ? size : 0;
}

Status open_standard_subframe(zwmad_audio_obj& audio, BitInput& bits) {
  const int next_size = read_standard_size(audio.stream, bits);
  // Nothing in the channels has changed yet, so the call can be repeated if the bits run out.
  WMA_TRY(bits.commit());
  if (next_size == 0) return Status::corrupt;
  for (zwmad_ch_info& channel : audio.channels()) {
    zwmad_sfrm_cfg& cut = channel.sfrm_cfg;
    // What the frame has left after the current subframe. With 512 left, a next size of 1024 is
    // corrupt. With none left, the size belongs to the next frame: it may be any allowed size and
    // is not counted in this one.
    const int room = audio.stream.frame_size - cut.fill - cut.sizes[cut.index];
    if (room > 0 && next_size > room) return report_corruption();
    cut.sizes[cut.index + 1] = static_cast<int16_t>(next_size);
    if (room > 0) ++cut.count;
  }
  return open_subframe(audio);
}

Status open_v3_subframe(zwmad_audio_obj& audio) {
  WMA_TRY(open_subframe(audio));
  for (const int c : audio.subframe.channels()) audio.ch_info[c].coded = true;
  return Status::ok;
}

void close_subframe(zwmad_audio_obj& audio) {
  Subframe& subframe = audio.subframe;
  audio.fresh = false;
  ++subframe.number;
  for (const int c : subframe.channels()) ++audio.ch_info[c].sfrm_cfg.index;
  if (!subframe.last) return;
  subframe.number = 0;
  for (zwmad_ch_info& channel : audio.channels()) {
    zwmad_sfrm_cfg& cut = channel.sfrm_cfg;
    // The index has moved past the last subframe, so it points at the size read ahead for the next
    // frame.
    start_cut(cut, cut.previous_size(), cut.sizes[cut.index]);
  }
}

void zwmad_reset_audio_obj(zwmad_audio_obj& audio) {
  audio.fresh = true;
  audio.frame_count = 0;
  audio.subframe = {};
  for (zwmad_ch_info& channel : audio.ch_info) {
    // Full-size neighbours are assumed on both sides until real sizes are known.
    start_cut(channel.sfrm_cfg, audio.stream.frame_size, audio.stream.frame_size);
  }
  audio.store->reset();
}

}  // namespace vemo::wma
