#include "engine/window_ring.h"

#include <cstring>

#include "engine/sample_kernels.h"

namespace vemo::engine {

// Moving the overlap once for each window costs less than going through all the pages of the ring would: the
// samples stay in the cache, and most of the ring is never touched.
int16_t* WindowRing::make_room() {
  if (read_ > 0) {
    std::memmove(samples_.data(), &samples_[read_], filled() * sizeof(int16_t));
    write_ -= std::exchange(read_, 0);
  }
  return &samples_[write_];
}

void WindowRing::commit(int count, int channels) {
  int16_t* written = &samples_[write_];
  write_ += keep_first_channel(written, count, channels, written);
}

int keep_first_channel(const int16_t* interleaved, int count, int channels, int16_t* samples) {
  count /= std::max(channels, 1);
  if (channels == 2) {
    kernel::keep_first_of_two(interleaved, count, samples);
  } else if (channels > 2) {
    for (int i = 0; i < count; ++i) samples[i] = interleaved[i * channels];
  } else if (samples != interleaved) {
    std::copy_n(interleaved, count, samples);
  }
  return count;
}

}  // namespace vemo::engine
