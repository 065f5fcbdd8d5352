/*
 * Mixes channels in two ways: zwmad_dnmix_fade applies the matrix sent with a frame to planar
 * samples, and apply_downmix converts interleaved PCM from one speaker layout to another. For the
 * second, zwmad_init_ch_dnmix checks both layouts, has all speakers but the LFE panned by angle,
 * works the LFE in and stores Q23 gains. That must succeed before apply_downmix runs, which only
 * reads the matrix. Both ways work in place, so the inputs of one instant are gathered before any
 * output is written.
 */
#include "wma/downmix.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "common/bytes.h"

namespace vemo::wma {
namespace {

constexpr int gain_bits = 23;

// By bit of the channel mask, in degrees clockwise from the front.
constexpr std::array<float, known_speakers> speaker_angles = {330, 30, 0,   0,   225, 135,
                                                              345, 15, 180, 250, 110};

struct Speaker {
  float angle;
  int channel;
};

using Speakers = std::array<Speaker, known_speakers>;

// An insertion sort by angle. Channels are numbered by rising mask bit, so mask 0x7 gives channel
// 2 at 0 degrees, channel 1 at 30 and channel 0 at 330. The span points into `room`, which must
// outlive it.
std::span<const Speaker> zwmad_sort_by_angle(uint32_t mask, Speakers& room) {
  int count = 0;
  for (int bit = 0; bit < known_speakers; ++bit) {
    if (!(mask >> bit & 1)) continue;
    int place = count;
    for (; place > 0 && room[place - 1].angle > speaker_angles[bit]; --place) room[place] = room[place - 1];
    room[place] = {speaker_angles[bit], count++};
  }
  return std::span(room).first(count);
}

void pan(const Speaker& source, std::span<const Speaker> targets, SpeakerMatrix<float>& matrix) {
  if (targets.size() == 1) {
    matrix[0][source.channel] = 1;
    return;
  }
  const auto beyond =
      std::ranges::find_if(targets, [&](const Speaker& s) { return s.angle >= source.angle; });
  // A source before the first target or after the last lies in the gap across 0 degrees, between
  // the last target and the first.
  const bool wraps = beyond == targets.begin() || beyond == targets.end();
  const Speaker& left = wraps ? targets.back() : beyond[-1];
  const Speaker& right = wraps ? targets.front() : *beyond;
  const auto from_left = [&](float angle) {
    return angle - left.angle + (angle < left.angle ? 360.0F : 0.0F);
  };
  // The share of the gap becomes a quarter turn, which keeps the power constant: a source at 0
  // between 330 and 30 is 30/60 of the way and gets 0.707 on both sides. Rounding can take the
  // cosine just below 0 at the far end, hence the limits below.
  const double theta = from_left(source.angle) / from_left(right.angle) * 3.1415927F * 0.5F;
  matrix[left.channel][source.channel] = std::max(static_cast<float>(std::cos(theta)), 0.0F);
  matrix[right.channel][source.channel] = std::max(static_cast<float>(std::sin(theta)), 0.0F);
}

void normalise(SpeakerMatrix<float>& matrix) {
  float loudest = 0;
  for (const auto& row : matrix) {
    float sum = 0;
    for (const float gain : row) sum += gain;
    loudest = std::max(loudest, sum);
  }
  // One divisor for all rows keeps the balance between the outputs. A front pair and centre panned
  // to stereo has rows of 1 + 0.707, which become 0.586 and 0.414.
  for (auto& row : matrix) {
    for (float& gain : row) gain = std::trunc(gain * 1000 / loudest + 0.5F) / 1000;
  }
}

ChannelLayout without_lfe(ChannelLayout layout) {
  return {layout.count - (lfe_channel(layout.mask) >= 0), layout.mask & ~lfe_speaker};
}

int32_t to_gain(double value) { return static_cast<int32_t>(value * (1 << gain_bits)); }

template <int Bytes>
void mix_frame(const DownmixMatrix& matrix, const uint8_t* input, uint8_t* output) {
  std::array<int32_t, known_speakers> samples;
  for (int c = 0; c < matrix.from_channels; ++c, input += Bytes) {
    // The top two bytes carry the sign; in the 3-byte case the low byte goes in below them, so FE
    // FF FF becomes -256 | 0xFE = -2.
    const int32_t top = load_le<int16_t>(input + Bytes - 2);
    samples[c] = Bytes == 2 ? top : top << 8 | input[0];
  }
  for (int row = 0; row < matrix.to_channels; ++row, output += Bytes) {
    int32_t sum = 0;
    for (int c = 0; c < matrix.from_channels; ++c)
      sum += mul_shift<gain_bits>(matrix.gains[row][c], samples[c]);
    // Only the low bytes are stored, so a sum beyond the sample width would wrap to the other sign
    // without this.
    sum = saturate_bits<8 * Bytes>(sum);
    std::memcpy(output, &sum, Bytes);
  }
}

// The output must not overtake the input, so an upmix runs backwards.
template <int Bytes>
void mix_frames(const DownmixMatrix& matrix, uint8_t* frames, int count) {
  const bool is_upmix = matrix.to_channels > matrix.from_channels;
  for (int n = 0; n < count; ++n) {
    // From 2 to 6 channels of 2 bytes, frame 0 is written to bytes 0 to 11, over the input of
    // frame 1 at bytes 4 to 7. Frame 1 must therefore be done first.
    const int i = is_upmix ? count - 1 - n : n;
    mix_frame<Bytes>(matrix, frames + i * matrix.from_channels * Bytes,
                     frames + i * matrix.to_channels * Bytes);
  }
}

// The gain at sample i of `count`, in steps of 2^13.
int32_t faded(int32_t previous, int32_t current, int i, int count) {
  // The gains lose 13 bits first so that the products fit: for gains up to 2^30 the weighted sum
  // stays within 2^17 * count, which is below 2^31 for counts under 2^14.
  return (i * (current >> 13) + (count - i) * (previous >> 13)) / count << 13;
}

}  // namespace

void zwmad_dnmix_fade(const FrameHeader& frame, const Planes& planes, int channels, int count) {
  constexpr int guard_bits = 5;
  if (!frame.mix_cur) return;
  const MixingMatrix& current = *frame.mix_cur;
  // Without an earlier matrix both ends of the fade are the same, so the new one applies in full
  // from the first sample.
  const MixingMatrix& previous = frame.mix_prev ? *frame.mix_prev : current;
  for (int i = 0; i < count; ++i) {
    std::array<int32_t, max_channels> samples;
    for (int c = 0; c < channels; ++c) samples[c] = planes[c][i] << guard_bits;
    for (int row = 0; row < channels; ++row) {
      int32_t sum = 0;
      for (int c = 0; c < channels; ++c) {
        const int32_t from = previous[row][c];
        const int32_t to = current[row][c];
        sum = wrap_add(sum, mul_shift<30>(samples[c], from == to ? to : faded(from, to, i, count)));
      }
      planes[row][i] = sum >> guard_bits;
    }
  }
}

SpeakerMatrix<float> zwmad_dnmix_by_angles(ChannelLayout from, ChannelLayout to) {
  constexpr uint32_t five_with_backs = 0x37;
  constexpr uint32_t five_with_sides = 0x607;
  SpeakerMatrix<float> matrix{};
  // These layouts differ only in their surround pair, so the channels map one to one, in either
  // direction. Panning would leak the back left at 225 degrees into the right side at 110.
  if (std::min(from.mask, to.mask) == five_with_backs && std::max(from.mask, to.mask) == five_with_sides) {
    for (int c = 0; c < from.count; ++c) matrix[c][c] = 1;
    return matrix;
  }
  Speakers sources;
  Speakers room;
  const std::span<const Speaker> targets = zwmad_sort_by_angle(to.mask, room);
  for (const Speaker& source : zwmad_sort_by_angle(from.mask, sources)) pan(source, targets, matrix);
  normalise(matrix);
  return matrix;
}

Status zwmad_init_ch_dnmix(DownmixMatrix& matrix, ChannelLayout from, ChannelLayout to) {
  for (const ChannelLayout layout : {from, to}) {
    if (layout.count < 1 || layout.mask == 0 || layout.mask >> known_speakers) return Status::unsupported;
    if (std::popcount(layout.mask) != layout.count) return Status::bad_argument;
    // With the LFE taken out no speaker would be left to pan from or to.
    if (layout.mask == lfe_speaker) return Status::unsupported;
  }
  const SpeakerMatrix<float> panned = zwmad_dnmix_by_angles(without_lfe(from), without_lfe(to));
  const int from_lfe = lfe_channel(from.mask);
  const int to_lfe = lfe_channel(to.mask);
  // An LFE that has no channel of its own goes into all of them, and the others make room.
  const double lfe_share = from_lfe >= 0 && to_lfe < 0 ? 0.2 : 0;
  const double total = to.count + lfe_share;

  // This also zeroes the gains, so an output LFE without an input LFE stays silent.
  matrix = {from.count, to.count};
  for (int row = 0, panned_row = 0; row < to.count; ++row) {
    if (row == to_lfe) {
      if (from_lfe >= 0) matrix.gains[row][from_lfe] = to_gain(1);
      continue;
    }
    const float* gain = panned[panned_row++].data();
    for (int c = 0; c < from.count; ++c) {
      // The panned matrix has no LFE column, so `gain` advances only for other channels. From 5.1
      // to stereo the total is 2.2: the LFE gets 0.2 / 2.2 = 0.091 and the others 0.909 of their
      // panned gain.
      matrix.gains[row][c] = to_gain((c == from_lfe ? lfe_share : to.count * double{*gain++}) / total);
    }
  }
  return Status::ok;
}

// The buffer must hold `count` frames of the wider layout. Any sample size other than 2 is treated
// as 3.
void apply_downmix(const DownmixMatrix& matrix, uint8_t* frames, int bytes, int count) {
  (bytes == 2 ? mix_frames<2> : mix_frames<3>)(matrix, frames, count);
}

}  // namespace vemo::wma
