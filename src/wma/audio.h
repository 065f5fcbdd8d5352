// The records that the frame layer shares with the decoders of subframes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/memory.h"
#include "wma/frame_header.h"
#include "wma/overlap.h"
#include "wma/sample_store.h"
#include "wma/stream_params.h"
#include "wma/transform.h"

namespace vemo::wma {

inline constexpr int max_subframes = 32;  // of one channel in a frame

// How the current frame of one channel is cut.
struct zwmad_sfrm_cfg {
  int count = 0;                                   // versions 1 and 2 learn the sizes one subframe ahead
  int size_before = 0;                             // of the previous frame's last subframe
  std::array<int16_t, max_subframes + 1> sizes{};  // sizes[count] stands for the next frame's first
  int index = 0;                                   // of the current subframe, or of the next between two
  int fill = 0;                                    // samples of the subframes begun so far

  int previous_size() const { return index > 0 ? sizes[index - 1] : size_before; }
};

struct zwmad_ch_info {
  zwmad_sfrm_cfg sfrm_cfg;

  // The rest is about the channel's current subframe.
  int prev_size_adj = 0;
  int next_size_adj = 0;
  bool coded = false;       // the stream has coefficients for it
  int32_t* coef = nullptr;  // its place in the sample store: first the coefficients, then their transform
};

// The subframe being decoded: the same stretch of one or more channels.
struct Subframe {
  int number = 0;     // within the frame
  bool last = false;  // it completes the frame
  int coded_ch_count = 0;
  std::array<uint8_t, max_channels> coded_ch{};
  int start = 0;  // within the frame
  int size = 0;
  int size_adj = 0;

  // Not for lossless streams.
  const BandLayout* bands = nullptr;
  int coef_start = 0;
  int coef_end = 0;
  int adj_coef_end = 0;

  // Set by the subframe's decoder for the sample store.
  OverlapRule overlap;
  bool is_lead_in = false;  // versions 1 and 2: the empty subframe with which an encoder opens a stream

  // The channels that take part, in rising order, whether or not they are `coded`.
  std::span<const uint8_t> channels() const { return {coded_ch.data(), static_cast<size_t>(coded_ch_count)}; }
};

struct zwmad_audio_obj {
  StreamParams stream;
  ChannelLayout decoded_layout;  // what the sample store hands out; at first the stream's
  Transform transform;           // not for lossless streams
  Owned<SampleStore> store;

  bool fresh = true;         // no subframe has been completed since the last discontinuity
  uint32_t frame_count = 0;  // frames begun since then
  FrameHeader frame;
  Subframe subframe;
  std::array<zwmad_ch_info, max_channels> ch_info;

  std::span<zwmad_ch_info> channels() { return {ch_info.data(), static_cast<size_t>(stream.channels)}; }
  std::span<const zwmad_ch_info> channels() const {
    return {ch_info.data(), static_cast<size_t>(stream.channels)};
  }
};

}  // namespace vemo::wma
