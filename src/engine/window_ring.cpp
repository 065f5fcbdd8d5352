#include "engine/window_ring.h"

#include <cstring>

#include "engine/sample_kernels.h"

namespace vemo::engine {

int16_t* WindowRing::make_room(int count) {
  if (capacity - write_ < count) {
    std::memmove(samples_.data(), &samples_[read_], filled() * sizeof(int16_t));
    write_ -= std::exchange(read_, 0);
  }
  return &samples_[write_];
}

void WindowRing::commit(int count, int channels) {
  int16_t* written = &samples_[write_];
  if (channels == 2) {
    count /= 2;
    kernel::keep_first_of_two(written, count);
  } else if (channels > 2) {
    count /= channels;
    for (int i = 0; i < count; ++i) written[i] = written[i * channels];
  }
  write_ += count;
}

}  // namespace vemo::engine
