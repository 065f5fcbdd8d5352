// The bands in which a subframe's spectrum is weighted.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace vemo::wma {

inline constexpr int max_bands = 28;

// The upper edges of the critical bands, in Hz.
inline constexpr std::array<uint32_t, 25> zwmad_tbl_bark_hz = {
    100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270,  1480,  1720, 2000,
    2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 24500};

inline constexpr auto zwmad_tbl_bark_hz_v3 = [] {
  std::array<uint32_t, max_bands> edges{};
  std::ranges::copy(zwmad_tbl_bark_hz, edges.begin());
  std::ranges::copy(std::array{20675, 28575, 41375, 63875}, edges.end() - 4);
  return edges;
}();

// The edge of version 3 at a frequency: the nearest multiple of 4.
constexpr int v3_band_edge(uint32_t frequency, int sample_rate, int sfrm_size) {
  return static_cast<int>(2 * sfrm_size * frequency / sample_rate + 2) & ~3;
}

// Band b holds the coefficients from edges[b] up to edges[b + 1]. The last edge is the subframe size.
struct BandLayout {
  int count = 0;
  std::array<int32_t, max_bands + 1> edges{};

  // The last band for a position beyond the end.
  int band_of(int position) const {
    int band = 0;
    while (band + 1 < count && edges[band + 1] <= position) ++band;
    return band;
  }

  // How many coefficients of a band lie below `end`, in whole fours. Only version 1 has edges between them.
  int count_below(int band, int end) const {
    return std::clamp((end + 3) & ~3, edges[band], edges[band + 1]) - edges[band];
  }
};

BandLayout make_band_layout(int version, int sample_rate, int sfrm_size);

// For carrying values between the bands of two size levels. A centre is counted in the bins of a whole frame.
template <typename Bands>
int centre_of(const Bands& bands, int band, int level) {
  return ((bands.edges[band] + bands.edges[band + 1] - 1) << level) / 2;
}

// The band, from `first` on, that holds a centre.
template <typename Bands>
int find_holder(const Bands& bands, int level, int centre, int first) {
  while (first + 1 < bands.count && bands.edges[first + 1] << level < centre) ++first;
  return first;
}

// The scale factors of one channel, one for each band of the subframe size for which they were made.
struct Mask {
  std::array<int32_t, max_bands> values{};
  int32_t max = 0;
  int sfrm_size = 0;  // 0 until there has been a mask

  void complete(const BandLayout& bands, int size) {
    max = *std::max_element(values.begin(), values.begin() + bands.count);
    sfrm_size = size;
  }
  int depth(int band) const { return max - values[band]; }
};

}  // namespace vemo::wma
