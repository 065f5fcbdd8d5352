#include "aac/encoder/reservoir.h"

#include <algorithm>

#include "common/fixed_point.h"

namespace vemo::aac::encoder {
namespace {

// In place of a measured perceptual entropy, each kind of block has a fixed surplus of it.
constexpr int short_entropy = 1050;
constexpr int long_entropy = -50;
constexpr int32_t bits_per_entropy = 10'824'010;  // 1 / 1.55, Q24

// The allowance for the fields that the rate loop does not count.
int header_bits(int channels, bool is_short) {
  if (channels == 1) return 18;
  return is_short ? 44 : 40;
}

}  // namespace

Reservoir::Reservoir(int mean_frame_bits, int channels)
    : mean_frame_bits_(mean_frame_bits),
      channels_(channels),
      fill_(max_bits_per_channel * channels - mean_frame_bits),
      low_mark_(fill_ / 5),
      half_mark_(fill_ / 2) {}

void Reservoir::start_frame(bool is_short) {
  channel_share_ = (mean_frame_bits_ - header_bits(channels_, is_short)) >> (channels_ - 1);
  wanted_ = std::max(mul_shift_rounded<24>(is_short ? short_entropy : long_entropy, bits_per_entropy), 0);
}

int Reservoir::fq_onpe(int channel) {
  if (channel > 0) return channel_share_ + std::min(carry_, wanted_);
  const int available = fill_ < low_mark_ ? 0 : std::max(std::min<int>(fill_, half_mark_), 0);
  const int lent = std::min(available / 2, wanted_);
  carry_ = available - lent;
  return channel_share_ + lent;
}

void Reservoir::settle(int bits_used) { fill_ = saturating_add(fill_, channel_share_ - bits_used); }

}  // namespace vemo::aac::encoder
