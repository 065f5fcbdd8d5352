/*
 * Looks for sudden rises in level and chooses the window sequence so that short windows meet them.
 * zaace_blksw runs each channel's detector on samples ahead of the frame being transformed, then
 * combines the answer with the sequence planned in the previous call. The filter state, the last
 * peaks and the plan carry over, so it must be called once per frame, in order.
 */
#include "aac/encoder/block_switching.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "aac/encoder/high_pass.h"
#include "common/fixed_point.h"

namespace vemo::aac::encoder {
namespace {

constexpr int finest_segments = 1 << TransientDetector::levels;
constexpr int finest_length = frame_length / finest_segments;
// After silence even a tiny sample is a steep rise, so the filtered peak of the whole frame must
// also reach this.
constexpr int32_t quietest_attack = 101;

// By level: a segment is an attack when this part of its peak exceeds the peak before it. Q31.
constexpr std::array<int32_t, TransientDetector::levels> attack_ratios = {0x2999999A, 0x1999999A, 0x0999999A,
                                                                          0x06666666};

int32_t peak_of(std::span<const int16_t> samples) {
  int32_t peak = 0;
  // The samples are widened first, so -32,768 gives 32,768.
  for (const int32_t sample : samples) peak = std::max(peak, std::abs(sample));
  return peak;
}

}  // namespace

bool zaace_transient_detect(TransientDetector& detector, const int16_t* samples) {
  std::array<int16_t, frame_length> filtered;
  kernel::zaace_hpf(detector.filter.data(), samples, filtered.data());
  std::array<int32_t, finest_segments> peaks;
  for (int i = 0; i < finest_segments; ++i) {
    peaks[i] = peak_of(std::span(filtered).subspan(i * finest_length, finest_length));
  }

  bool rises = false;
  // From 16 segments down to 2. Each pass ends by merging neighbours in place, so peaks[0] finally
  // holds the peak of the whole frame.
  for (int level = TransientDetector::levels - 1; level >= 0; --level) {
    const int segments = 2 << level;
    for (int i = 0; i < segments; ++i) {
      const int64_t before = std::exchange(detector.last_peaks[level], peaks[i]);
      // There is no early exit, since each level must store its last peak for the next frame. The
      // finest ratio is about 0.05: after a peak of 100, a peak of 2,000 is no attack but 2,001
      // is.
      rises |= mul_wide(attack_ratios[level], peaks[i]) > before << 31;
    }
    for (int i = 0; i < segments / 2; ++i) peaks[i] = std::max(peaks[2 * i], peaks[2 * i + 1]);
  }
  return rises && peaks[0] >= quietest_attack;
}

WindowSequence zaace_blksw(BlockSwitch& state, std::span<const History> histories) {
  using enum WindowSequence;
  constexpr int next_centre = frame_length + frame_length / 2;  // where the next frame's short windows lie
  bool attack_follows = false;
  for (size_t channel = 0; channel < histories.size(); ++channel) {
    attack_follows |= zaace_transient_detect(state.detectors[channel], &histories[channel][next_centre]);
  }

  const WindowSequence planned = state.planned;
  if (!attack_follows) {
    state.planned = planned == eight_short ? long_stop : only_long;
    return planned;
  }
  state.planned = eight_short;
  return planned == only_long ? long_start : eight_short;  // no long window has two short slopes
}

}  // namespace vemo::aac::encoder
