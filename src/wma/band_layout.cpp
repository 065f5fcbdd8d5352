/*
 * Cuts the spectrum of one subframe size into bands, by a rule that depends on the version.
 * Versions 1 and 3 turn a list of frequencies into bins, while the remaining version takes a fixed
 * table if one matches its rate and size and a formula if not. Whatever the rule, there is at
 * least one band, the first starts at 0 and the last ends at the subframe size.
 */
#include "wma/band_layout.h"

#include <span>

#include "wma/fast_float.h"

namespace vemo::wma {
namespace {

// Version 2 has its own edges for the short subframes of the common rates.
struct FixedLayout {
  int lowest_rate;
  int highest_rate;
  int sfrm_size;
  std::array<int16_t, 17> edges;
};

// clang-format off
constexpr FixedLayout fixed_layouts[] = {
    {44100, 48000, 512, {5, 12, 18, 25, 34, 46, 54, 63, 86, 102, 123, 149, 179, 221, 279, 360, 512}},
    {44100, 48000, 256, {5, 11, 17, 23, 31, 37, 43, 51, 62, 74, 89, 110, 139, 180, 256}},
    {44100, 48000, 128, {4, 9, 12, 16, 21, 26, 37, 45, 55, 70, 90, 128}},
    {32000, 44099, 512, {6, 13, 20, 29, 41, 55, 74, 101, 141, 170, 205, 246, 304, 384, 496, 512}},
    {32000, 44099, 256, {5, 10, 15, 20, 28, 37, 50, 70, 85, 102, 123, 152, 192, 248, 256}},
    {32000, 44099, 128, {4, 9, 14, 19, 25, 35, 51, 76, 96, 124, 128}},
    {22050, 31999, 256, {5, 12, 18, 25, 34, 46, 63, 86, 102, 123, 149, 179, 221, 256}},
    {22050, 31999, 128, {5, 11, 17, 23, 31, 43, 62, 89, 110, 128}},
};
// clang-format on

BandLayout from_fixed(const FixedLayout& fixed) {
  BandLayout bands;
  for (const int edge : fixed.edges) {
    // A shorter list ends in zeros, which add no band. The other edges go to the nearest multiple
    // of 4: 5 becomes 4, 18 becomes 20 and 25 becomes 24.
    if (edge != 0) bands.edges[++bands.count] = (edge + 2) & ~3;
  }
  return bands;
}

// In short subframes several low frequencies can fall on one bin. A kept band then has equal edges
// but still takes up a number. With dropping, version 3 at 44100 Hz and 128 samples puts 100, 200
// and 300 Hz on bin 0, so its first band ends at 4, the edge for 400 Hz.
enum class EmptyBands { kept, dropped };

template <typename EdgeOf>
BandLayout from_frequencies(std::span<const uint32_t> frequencies, int sfrm_size, EmptyBands empty,
                            EdgeOf edge_of) {
  BandLayout bands;
  for (const uint32_t frequency : frequencies) {
    const int edge = edge_of(frequency);
    if (edge > bands.edges[bands.count] || empty == EmptyBands::kept) bands.edges[++bands.count] = edge;
    if (edge >= sfrm_size) break;
  }
  bands.count = std::max(bands.count, 1);
  // The edge that stopped the loop may lie beyond the end, or the frequencies may have run out
  // before it. Either way the last band is made to end there.
  bands.edges[bands.count] = sfrm_size;
  return bands;
}

}  // namespace

BandLayout make_band_layout(int version, int sample_rate, int sfrm_size) {
  const uint32_t points = 2 * sfrm_size;
  const auto rate = static_cast<float>(sample_rate);
  if (version == 1) {
    return from_frequencies(zwmad_tbl_bark_hz, sfrm_size, EmptyBands::kept, [&](uint32_t frequency) {
      return roundf_1(static_cast<float>(frequency * points) / rate);
    });
  }
  if (version == 3) {
    return from_frequencies(zwmad_tbl_bark_hz_v3, sfrm_size, EmptyBands::dropped, [&](uint32_t frequency) {
      return v3_band_edge(frequency, sample_rate, sfrm_size);
    });
  }
  for (const FixedLayout& fixed : fixed_layouts) {
    if (sample_rate >= fixed.lowest_rate && sample_rate <= fixed.highest_rate &&
        sfrm_size == fixed.sfrm_size) {
      return from_fixed(fixed);
    }
  }
  return from_frequencies(zwmad_tbl_bark_hz, sfrm_size, EmptyBands::dropped, [&](uint32_t frequency) {
    return 4 * static_cast<int>((2 + static_cast<float>(points) / rate * static_cast<float>(frequency)) / 4);
  });
}

}  // namespace vemo::wma
