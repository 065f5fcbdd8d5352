#include "ogg/decoder/synthesis.h"

#include <algorithm>

#include "ogg/decoder/kernels.h"
#include "ogg/decoder/tables.h"

namespace vemo::vorbis {
namespace {

// Where a long block meets a short one, its window is 1 from the end of the overlap to its centre.
VEMO_CLONED void zvorbisd_prelap(int32_t* samples, std::span<const int32_t> tail) {
  std::ranges::reverse_copy(tail, samples);
}

VEMO_CLONED void zvorbisd_postlap(int32_t* samples, std::span<const int32_t> head) {
  std::ranges::transform(head, samples, [](int32_t value) { return wrap_neg(value); });
}

// Both the tail and the head start in the middle of the overlap, which the shorter of them fills.
void overlap_blocks(std::span<const int32_t> tail, std::span<const int32_t> head, int32_t* samples) {
  const auto count = static_cast<int>(std::min(tail.size(), head.size()));
  const int32_t* const window = zvorbisd_window_for(2 * count);
  int32_t* const middle = samples + tail.size();
  zvorbisd_prelap(samples, tail.subspan(count));
  kernel::zvorbisd_crosslap1(middle, tail.data(), head.data(), window, count);
  kernel::zvorbisd_crosslap2(middle, tail.data(), head.data(), window, count);
  zvorbisd_postlap(middle + count, head.subspan(count));
}

}  // namespace

int zvorbisd_itf(const Headers& headers, Overlap& overlap, zvorbisd_work& work) {
  const int quarter = work.line_count / 2;
  const int previous_quarter = std::exchange(overlap.tail_size, quarter);
  for (int i = 0; i < headers.stream.channels; ++i) {
    zvorbisd_work::Channel& channel = work.channels[i];
    const std::span<int32_t> block = channel.lines;
    const std::span<int32_t> tail = overlap.tails[i];
    inverse_mdct(headers.setup->mdct[work.is_long], block.data(), work.transform_scratch.data());
    if (previous_quarter > 0) {
      overlap_blocks(tail.first(previous_quarter), block.first(quarter), channel.samples.data());
    }
    std::ranges::copy(block.subspan(quarter, quarter), tail.begin());
  }
  return previous_quarter > 0 ? previous_quarter + quarter : 0;
}

}  // namespace vemo::vorbis
