/*
 * Reorders short bands in place, a pair of lines at a time, by following the cycles of the
 * permutation. The cycle starts are worked out at compile time for each band width, so that the
 * walk needs no record of what has moved.
 */
#include "mpegaudio/layer3/reorder.h"

#include <span>
#include <utility>

#include "common/table_math.h"

namespace vemo::mpegaudio {
namespace {

constexpr int widest_band = 66;

// In a band of 3 x `pairs` pairs of lines, where the pair at `position` belongs.
constexpr int destination_of(int position, int pairs) {
  // With 2 pairs, position 3 is in window 1 and goes to (3 - 2) * 3 + 1 = 4.
  const int window = (position >= pairs) + (position >= 2 * pairs);
  return (position - window * pairs) * short_windows + window;
}

// One position of each cycle of that permutation.
struct Cycles {
  uint8_t count;
  std::array<uint8_t, 23> starts;
};

// By the band's width / 2 - 1.
constexpr auto zmp123d_tbl_ro_lc_pos = table_math::make_table<widest_band / 2>([](int index) {
  const int pairs = index + 1;
  Cycles cycles{};
  for (int start = 0; start < short_windows * pairs; ++start) {
    int position = destination_of(start, pairs);
    if (position == start) continue;
    while (position > start) position = destination_of(position, pairs);
    // Kept only if the walk came back without meeting a smaller position: with 2 pairs, 1 > 3 > 4
    // > 2 > 1 is listed under 1 alone.
    if (position == start) cycles.starts[cycles.count++] = static_cast<uint8_t>(start);
  }
  return cycles;
});

void zmp123d_reorder(int32_t* band, int width) {
  const int pairs = width / 2;
  const Cycles& cycles = zmp123d_tbl_ro_lc_pos[pairs - 1];
  for (const int start : std::span(cycles.starts).first(cycles.count)) {
    int32_t first = band[2 * start];
    int32_t second = band[2 * start + 1];
    int position = start;
    do {
      position = destination_of(position, pairs);
      std::swap(first, band[2 * position]);
      std::swap(second, band[2 * position + 1]);
    } while (position != start);
  }
}

}  // namespace

void zmp123d_ro(const BandTable& bands, Spectrum& spectrum) {
  int entry = bands.long_entries;
  for (; bands.starts[entry] < spectrum.nonzero_count; entry += short_windows) {
    zmp123d_reorder(&spectrum.lines[bands.starts[entry]], bands.width(entry));
  }
  // Reordering spreads lines over the whole band, so the count grows to the band's end.
  spectrum.nonzero_count = bands.starts[entry];
}

}  // namespace vemo::mpegaudio
