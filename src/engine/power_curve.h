#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "common/fixed_point.h"
#include "engine/candidate.h"
#include "engine/power.h"

namespace vemo::engine {

// The powers of a song's windows in order of time; a window's index is its frame. There is at least one.
class PowerCurve {
 public:
  PowerCurve(std::span<const vemo_power_node> items, float hop, float window)
      : hop_seconds(hop), window_seconds(window), stride(frames_in(window)), items_(items) {}

  const float hop_seconds;
  const float window_seconds;
  const int stride;  // from a frame to the next that does not overlap it

  // In single precision and truncated, so nine seconds are 14 frames of 0.6 s. The rules were tuned with
  // that.
  int frames_in(float seconds) const { return truncate_to<int>(seconds / hop_seconds); }

  int size() const { return static_cast<int>(items_.size()); }
  int clamp(int frame) const { return std::clamp(frame, 0, size() - 1); }

  // Beyond either end, the nearest frame answers.
  int operator[](int frame) const { return items_[clamp(frame)].power; }
  int64_t time(int frame) const { return items_[clamp(frame)].time; }

  // The truncated mean of those of `count` frames, `step` apart, that exist; 0 when none does.
  int mean(int first, int step, int count) const {
    int sum = 0;
    int found = 0;
    for (int frame = first; count > 0; --count, frame += step) {
      if (frame != clamp(frame)) continue;
      sum += items_[frame].power;
      ++found;
    }
    return found ? sum / found : 0;
  }

  int after(int frame) const { return mean(frame + stride, stride, 2); }
  int before(int frame) const { return mean(frame - stride, -stride, 2); }

  vemo_highlt_cand measure(int frame) const {
    const int later = frame + frames_in(9);
    const int level = (*this)[frame];
    const int level9 = ((*this)[later] + (*this)[later + stride]) / 2;
    return {.contrast = after(frame) - before(frame),
            .after = after(frame),
            .frame = clamp(frame),
            .sum = level + after(frame) + level9,
            .level = level,
            .level9 = level9,
            .preceding = mean(frame - 3 * stride, -1, 4 * stride)};
  }

 private:
  std::span<const vemo_power_node> items_;
};

}  // namespace vemo::engine
