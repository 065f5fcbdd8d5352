// The scale-factor bands of layer III.
#pragma once

#include <array>
#include <cstdint>

#include "common/mpeg_header.h"

namespace vemo::mpegaudio {

inline constexpr int short_windows = 3;
inline constexpr int max_band_entries = 39;

enum class BandLayout : uint8_t { long_bands, short_bands, mixed_bands };

// The runs of lines that share a scale factor, in the order of the stream: long bands first, then short ones,
// each as three entries, one for each window. The top band has no scale factor.
struct BandTable {
  BandLayout layout;
  int long_entries;
  int entries;
  std::array<int16_t, max_band_entries + 1> starts;  // 576 from `entries` on

  int width(int entry) const { return starts[entry + 1] - starts[entry]; }
  bool is_long(int entry) const { return entry < long_entries; }
  int window(int short_entry) const { return (short_entry - long_entries) % short_windows; }
};

const BandTable& band_table(MpegHeader header, BandLayout layout);

}  // namespace vemo::mpegaudio
