/*
 * Keeps main data contiguous in one buffer: fresh bytes go on at the end, and used ones are
 * dropped from the front. `start` is an index into that buffer, negative if a frame reaches back
 * too far.
 */
#include "mpegaudio/layer3/reservoir.h"

#include <algorithm>
#include <cstring>

namespace vemo::mpegaudio {

Outcome Reservoir::place(Bytes fresh, int start, int bits) {
  const int end = fill_ + static_cast<int>(fresh.size());
  if (end - std::min(start, 0) > capacity) return Outcome::reservoir_full;

  const bool starts_in_gap = start < gap_end_;
  if (!starts_in_gap) {
    gap_end_ = 0;
    if (start + (bits + 7) / 8 > end) return Outcome::main_data_missing;
  }
  std::ranges::copy(fresh, bytes_.begin() + fill_);
  fill_ = end;
  if (!starts_in_gap) return Outcome::decoded;

  // The bytes stay for later frames: when empty, with `back` 100, 100 zeros go before them.
  if (start < 0) {
    insert_gap(-start);
  } else {
    drop_before(start);
    gap_end_ -= start;
  }
  return Outcome::main_data_missing;
}

void Reservoir::drop_before(int position) {
  fill_ -= position;
  std::memmove(bytes_.data(), bytes_.data() + position, fill_);
}

void Reservoir::insert_gap(int size) {
  std::memmove(bytes_.data() + size, bytes_.data(), fill_);
  std::fill_n(bytes_.begin(), size, 0);
  fill_ += size;
  gap_end_ += size;
}

}  // namespace vemo::mpegaudio
