/*
 * Maps a sampling rate to the scale-factor bands that cut up an AAC spectrum. The rate becomes an
 * index from 0 to 11, which picks an entry from the table for long or for short windows. An entry
 * points to band edges that several rates may share, and adds a TNS limit of its own.
 */
#include "aac/bands.h"

#include <algorithm>
#include <span>

namespace vemo::aac {
namespace {

// The 13 edges of short_96000 bound 12 bands, hence the - 1. Only the pointer is kept, so the
// array needs static storage.
constexpr BandTable bands(std::span<const uint16_t> offsets, uint8_t tns_max_bands) {
  return {offsets.data(), static_cast<uint8_t>(offsets.size() - 1), tns_max_bands};
}

// Each is named after the highest rate that uses it.
// clang-format off
constexpr uint16_t long_96000[] = {
    0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 64, 72, 80, 88, 96, 108, 120, 132, 144, 156, 172,
    188, 212, 240, 276, 320, 384, 448, 512, 576, 640, 704, 768, 832, 896, 960, 1024,
};
constexpr uint16_t long_64000[] = {
    0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 64, 72, 80, 88, 100, 112, 124, 140, 156, 172,
    192, 216, 240, 268, 304, 344, 384, 424, 464, 504, 544, 584, 624, 664, 704, 744, 784, 824, 864, 904, 944,
    984, 1024,
};
constexpr uint16_t long_48000[] = {
    0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 56, 64, 72, 80, 88, 96, 108, 120, 132, 144, 160, 176, 196,
    216, 240, 264, 292, 320, 352, 384, 416, 448, 480, 512, 544, 576, 608, 640, 672, 704, 736, 768, 800, 832,
    864, 896, 928, 1024,
};
constexpr uint16_t long_32000[] = {
    0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 56, 64, 72, 80, 88, 96, 108, 120, 132, 144, 160, 176, 196,
    216, 240, 264, 292, 320, 352, 384, 416, 448, 480, 512, 544, 576, 608, 640, 672, 704, 736, 768, 800, 832,
    864, 896, 928, 960, 992, 1024,
};
constexpr uint16_t long_24000[] = {
    0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 52, 60, 68, 76, 84, 92, 100, 108, 116, 124, 136, 148, 160,
    172, 188, 204, 220, 240, 260, 284, 308, 336, 364, 396, 432, 468, 508, 552, 600, 652, 704, 768, 832, 896,
    960, 1024,
};
constexpr uint16_t long_16000[] = {
    0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 100, 112, 124, 136, 148, 160, 172, 184, 196, 212, 228, 244,
    260, 280, 300, 320, 344, 368, 396, 424, 456, 492, 532, 572, 616, 664, 716, 772, 832, 896, 960, 1024,
};
constexpr uint16_t long_8000[] = {
    0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 172, 188, 204, 220, 236, 252, 268, 288, 308,
    328, 348, 372, 396, 420, 448, 476, 508, 544, 580, 620, 664, 712, 764, 820, 880, 944, 1024,
};
constexpr uint16_t short_96000[] = {
    0, 4, 8, 12, 16, 20, 24, 32, 40, 48, 64, 92, 128,
};
constexpr uint16_t short_48000[] = {
    0, 4, 8, 12, 16, 20, 28, 36, 44, 56, 68, 80, 96, 112, 128,
};
constexpr uint16_t short_24000[] = {
    0, 4, 8, 12, 16, 20, 24, 28, 36, 44, 52, 64, 76, 92, 108, 128,
};
constexpr uint16_t short_16000[] = {
    0, 4, 8, 12, 16, 20, 24, 28, 32, 40, 48, 60, 72, 88, 108, 128,
};
constexpr uint16_t short_8000[] = {
    0, 4, 8, 12, 16, 20, 24, 28, 36, 44, 52, 60, 72, 88, 108, 128,
};
// clang-format on

}  // namespace

// The extern declaration in the header gives this external linkage, which constexpr alone would
// not. 48 and 44.1 kHz share edges but have limits of 40 and 42.
constexpr std::array<BandTable, rate_count> long_bands = {
    bands(long_96000, 31), bands(long_96000, 31), bands(long_64000, 34), bands(long_48000, 40),
    bands(long_48000, 42), bands(long_32000, 51), bands(long_24000, 46), bands(long_24000, 46),
    bands(long_16000, 42), bands(long_16000, 42), bands(long_16000, 42), bands(long_8000, 39)};

constexpr std::array<BandTable, rate_count> short_bands = {
    bands(short_96000, 9),  bands(short_96000, 9),  bands(short_96000, 10), bands(short_48000, 14),
    bands(short_48000, 14), bands(short_48000, 14), bands(short_24000, 14), bands(short_24000, 14),
    bands(short_16000, 14), bands(short_16000, 14), bands(short_16000, 14), bands(short_8000, 14)};

// The bounds fall from index to index, so the number of them that the rate does not exceed is the
// index. 44100 is below the first four but above 37565, which gives 4; a rate equal to a bound
// counts it, so 92016 gives 1. The result stays within the tables for any rate, 0 included.
int zaacd_rate_to_sfi(uint32_t rate) {
  constexpr std::array<uint32_t, rate_count - 1> lower_bounds = {92016, 75131, 55425, 46008, 37565, 27712,
                                                                 23003, 18782, 13855, 11501, 9390};
  return static_cast<int>(std::ranges::count_if(lower_bounds, [&](uint32_t bound) { return rate <= bound; }));
}

}  // namespace vemo::aac
