#pragma once

#include <cstdint>

namespace vemo {

// Where the data of a file ends when a stretch without any follows it, such as the zeros of a download that
// was preallocated and never finished. `has_data(position)` tells whether data starts within `gap` bytes of
// `position`; it holds at `low` and fails at `high`. The result lies after the last data that the probes met,
// by at most `gap`. A probe reads at most `gap` bytes, and there are about log2((high - low) / gap) of them.
template <typename HasData>
int64_t find_data_end(int64_t low, int64_t high, int64_t gap, HasData has_data) {
  while (high - low > gap) {
    const int64_t middle = low + (high - low) / 2;
    (has_data(middle) ? low : high) = middle;
  }
  return high;
}

}  // namespace vemo
