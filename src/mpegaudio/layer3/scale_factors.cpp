/*
 * Reads the scale factors of one channel and turns them into an exponent for each band. The MPEG-1
 * reader looks its field widths up and may keep groups from the previous granule, while the MPEG-2
 * reader unpacks the widths from a single code and replaces everything. In both, the band layout
 * decides how many factors a group has. One of them has to run before band_exponents, which
 * subtracts the factors from the granule's gain.
 */
#include "mpegaudio/layer3/scale_factors.h"

#include <algorithm>

namespace vemo::mpegaudio {
namespace {

// The scale factors come in four groups, each with its own number of bits.
constexpr int groups = 4;
using PerGroup = std::array<uint8_t, groups>;
using GroupSizes = std::array<PerGroup, 3>;  // by BandLayout

// The rows add up to 21, 36 and 35 factors. Entries beyond these are not coded, and the reader
// sets them to 0.
constexpr GroupSizes mpeg1_sizes = {{{6, 5, 5, 5}, {9, 9, 6, 12}, {8, 9, 6, 12}}};
constexpr uint8_t mpeg1_slen1[16] = {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
constexpr uint8_t mpeg1_slen2[16] = {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3};

// MPEG-2 (ISO/IEC 13818-3, 2.4.3.2): less `first`, scalefac_compress is the four bit counts as one number of
// mixed radix.
struct Scheme {
  int first;
  PerGroup radices;
  GroupSizes sizes;
};

constexpr Scheme plain_schemes[] = {
    {0, {5, 5, 4, 4}, {{{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}}}},
    {400, {5, 5, 4, 1}, {{{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}}}},
    {500, {4, 3, 1, 1}, {{{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}}},
};
constexpr Scheme intensity_schemes[] = {
    {0, {5, 6, 6, 1}, {{{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}}}},
    {180, {4, 4, 4, 1}, {{{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}}}},
    {244, {4, 3, 1, 1}, {{{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}}},
};

// Indexed by long entry, so a band table may have at most 22 of those.
constexpr uint8_t pretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

const PerGroup& sizes_for(const GranuleInfo& granule, const GroupSizes& sizes) {
  return sizes[static_cast<int>(granule.bands->layout)];
}

}  // namespace

void read_scale_factors_mpeg1(BitCursor& bits, const GranuleInfo& granule, uint32_t scfsi,
                              ScaleFactors& factors) {
  const uint32_t kept_groups = granule.is_short() ? 0 : scfsi;
  auto value = factors.values.begin();
  for (int group = 0; group < groups; ++group) {
    const int size = sizes_for(granule, mpeg1_sizes)[group];
    const int width = (group < 2 ? mpeg1_slen1 : mpeg1_slen2)[granule.scalefac_compress];
    // The top bit of the four stands for group 0: a scfsi of 4 keeps group 1, which is entries 6
    // to 10. A kept group takes no bits, but `value` still has to pass over it.
    if (!(kept_groups & 8 >> group)) std::generate_n(value, size, [&] { return bits.read(width); });
    value += size;
  }
  std::fill(value, factors.values.end(), 0);
}

void read_scale_factors_lsf(BitCursor& bits, const GranuleInfo& granule, bool is_intensity,
                            ScaleFactors& factors) {
  int code = granule.scalefac_compress >> (is_intensity ? 1 : 0);
  const Scheme* scheme = std::end(is_intensity ? intensity_schemes : plain_schemes) - 1;
  while (code < scheme->first) --scheme;
  code -= scheme->first;

  PerGroup widths;
  // The last group is the least significant digit. A plain code of 499 leaves 99 after `first`,
  // which gives widths of 4, 4, 3 and 0.
  for (int group = groups - 1; group >= 0; --group) {
    widths[group] = static_cast<uint8_t>(code % scheme->radices[group]);
    code /= scheme->radices[group];
  }

  factors = {};
  int entry = 0;
  for (int group = 0; group < groups; ++group) {
    const int width = widths[group];
    for (const int end = entry + sizes_for(granule, scheme->sizes)[group]; entry < end; ++entry) {
      factors.values[entry] = static_cast<uint8_t>(bits.read(width));
      factors.is_illegal_position[entry] = width > 0 && factors.values[entry] == low_mask(width);
    }
  }
  // The band after the coded ones has no position of its own, so it counts as illegal, with one
  // entry for each window.
  std::fill_n(&factors.is_illegal_position[entry], short_windows, true);
}

BandExponents band_exponents(const GranuleInfo& granule, const ScaleFactors& factors, bool ms_stereo) {
  constexpr int unit_gain = 210;
  const int gain = granule.global_gain - unit_gain - (ms_stereo ? 2 : 0);
  const int scale_shift = granule.scalefac_scale + 1;
  const BandTable& bands = *granule.bands;

  BandExponents exponents{};
  for (int entry = 0; entry < bands.long_entries; ++entry) {
    const int emphasis = granule.preflag ? pretab[entry] : 0;
    // In quarter powers of two: a global gain of 180 and a factor of 3 at scale 0 give 180 - 210 -
    // 6 = -36, a gain of 2^-9.
    exponents[entry] = static_cast<int16_t>(gain - ((factors.values[entry] + emphasis) << scale_shift));
  }
  for (int entry = bands.long_entries; entry < bands.entries; ++entry) {
    const int window_gain = gain - 8 * granule.subblock_gain[bands.window(entry)];
    exponents[entry] = static_cast<int16_t>(window_gain - (factors.values[entry] << scale_shift));
  }
  return exponents;
}

}  // namespace vemo::mpegaudio
