// How many bits each channel may spend on its sections, scale factors and lines.
#pragma once

#include <cstdint>

namespace vemo::aac::encoder {

// ISO/IEC 14496-3, 4.5.3.1.
inline constexpr int max_bits_per_channel = 6144;

class Reservoir {
 public:
  Reservoir() = default;
  Reservoir(int mean_frame_bits, int channels);

  void start_frame(bool is_short);
  // The budget of a channel: its share of the frame, and for short windows something from the reservoir.
  // Channel 0 comes first.
  int fq_onpe(int channel);
  // Saves what a channel left of its share, or pays for what it took beyond.
  void settle(int bits_used);

  int32_t fill() const { return fill_; }

 private:
  int mean_frame_bits_ = 0;
  int channels_ = 0;
  int32_t fill_ = 0;   // not bounded by the reservoir's size, and negative when in debt
  int low_mark_ = 0;   // below it nothing is lent
  int half_mark_ = 0;  // no more is lent to one frame

  int channel_share_ = 0;
  int wanted_ = 0;  // by each channel of this frame, beyond its share
  int carry_ = 0;   // what channel 0 left for channel 1
};

}  // namespace vemo::aac::encoder
