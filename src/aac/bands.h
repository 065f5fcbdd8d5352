// Sampling frequencies and scale-factor bands (ISO/IEC 14496-3, 4.5.4).
#pragma once

#include <array>
#include <cstdint>

namespace vemo::aac {

inline constexpr int rate_count = 12;

// By sampling_frequency_index.
inline constexpr std::array<uint32_t, rate_count> sample_rates = {96000, 88200, 64000, 48000, 44100, 32000,
                                                                  24000, 22050, 16000, 12000, 11025, 8000};

// 0 for an index that is reserved.
constexpr uint32_t sample_rate_of(uint32_t index) { return index < rate_count ? sample_rates[index] : 0; }

// The index whose tables serve `rate`, which need not be one of the list.
int zaacd_rate_to_sfi(uint32_t rate);

struct BandTable {
  const uint16_t* offsets;  // count + 1 line numbers, all multiples of 4
  uint8_t count;            // num_swb
  uint8_t tns_max_bands;

  int width(int band) const { return offsets[band + 1] - offsets[band]; }
};

extern const std::array<BandTable, rate_count> long_bands;
extern const std::array<BandTable, rate_count> short_bands;

}  // namespace vemo::aac
