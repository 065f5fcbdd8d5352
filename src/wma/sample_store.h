#pragma once

#include <array>
#include <cstdint>

#include "wma/status.h"
#include "wma/stream_params.h"

namespace vemo::wma {

// One array of finished samples for each channel.
using Planes = std::array<int32_t*, max_channels>;

// Saturates and interleaves samples into the staging block of the PCM output.
class Interleaver {
 public:
  Interleaver(uint8_t* block, int channels, const StreamParams& stream)
      : block_(block), channels_(channels), stream_(stream) {}

  void append(const Planes& planes, int count);
  int count() const { return count_; }

 private:
  uint8_t* block_;
  int channels_;
  const StreamParams& stream_;
  int count_ = 0;
};

// Where subframes are decoded to, and where they wait, joined to their neighbours, to be handed out. The
// frame driver empties the store after each subframe, so it is not asked for room while samples are ready.
class SampleStore {
 public:
  virtual ~SampleStore() = default;

  // Before the first frame and at every discontinuity.
  virtual void reset() = 0;
  // Before a frame's header is read.
  virtual Status begin_frame() = 0;
  // Points `coef` of the subframe's channels at room for size_adj values, aligned as their position is.
  virtual Status place_subframe() = 0;
  // The subframe has been decoded. The audio object still describes it.
  virtual Status end_subframe() = 0;

  // Samples that are finished in every channel.
  virtual int ready() const = 0;
  // Hands out `count` of them, or fewer.
  virtual Status read(int count, Interleaver& output) = 0;
};

}  // namespace vemo::wma
