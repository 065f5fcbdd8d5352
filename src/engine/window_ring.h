#pragma once

#include <cstdint>

#include "common/memory.h"
#include "engine/power.h"

namespace vemo::engine {

// Collects one channel of decoded audio and hands it out as overlapping windows. Decoders write straight into
// it. Counts are in samples.
class WindowRing {
 public:
  static constexpr int capacity = (1 << 20) / sizeof(int16_t);

  [[nodiscard]] bool allocate() { return samples_.allocate(capacity); }

  int filled() const { return write_ - read_; }
  Window held() const { return samples_.span().subspan(read_, filled()); }

  // Valid until the next make_room.
  Window take(int window, int hop) {
    const Window taken = held().first(window);
    read_ += hop;
    return taken;
  }

  // Where a decoder may write up to capacity - filled() samples.
  int16_t* make_room();

  // Keeps the first channel of the `count` interleaved samples just written.
  void commit(int count, int channels);

 private:
  AlignedBuffer<int16_t> samples_;
  int read_ = 0;
  int write_ = 0;
};

// Copies the first channel of `count` interleaved samples, in place if need be. Returns how many there are.
int keep_first_channel(const int16_t* interleaved, int count, int channels, int16_t* samples);

}  // namespace vemo::engine
