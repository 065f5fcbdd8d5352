/*
 * Lays out at compile time where each scale-factor band starts, for nine sample rates and for
 * long, short and mixed blocks, and picks a table at run time. The widths of a rate go through
 * make_band_table once per layout, and band_table indexes the result by MPEG version, rate and
 * layout. The order of the rows therefore matters: three for each version, in the order of the
 * header's rate index. The returned reference is to constant data, so a granule can keep a pointer
 * to it.
 */
#include "mpegaudio/layer3/bands.h"

#include "common/table_math.h"
#include "mpegaudio/layer3/granule.h"

namespace vemo::mpegaudio {
namespace {

struct BandWidths {
  uint8_t long_bands[22];
  uint8_t short_bands[13];  // in one window
};

// ISO/IEC 11172-3, Table B.8; 13818-3, Table B.2; and MPEG-2.5.
// clang-format off
constexpr BandWidths widths_by_rate[] = {
    {{4, 4, 4, 4, 4, 4, 6, 6, 8, 8, 10, 12, 16, 20, 24, 28, 34, 42, 50, 54, 76, 158},
     {4, 4, 4, 4, 6, 8, 10, 12, 14, 18, 22, 30, 56}},  // 44100 Hz
    {{4, 4, 4, 4, 4, 4, 6, 6, 6, 8, 10, 12, 16, 18, 22, 28, 34, 40, 46, 54, 54, 192},
     {4, 4, 4, 4, 6, 6, 10, 12, 14, 16, 20, 26, 66}},  // 48000 Hz
    {{4, 4, 4, 4, 4, 4, 6, 6, 8, 10, 12, 16, 20, 24, 30, 38, 46, 56, 68, 84, 102, 26},
     {4, 4, 4, 4, 6, 8, 12, 16, 20, 26, 34, 42, 12}},  // 32000 Hz
    {{6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
     {4, 4, 4, 6, 6, 8, 10, 14, 18, 26, 32, 42, 18}},  // 22050 Hz
    {{6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 18, 22, 26, 32, 38, 46, 54, 62, 70, 76, 36},
     {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 32, 44, 12}},  // 24000 Hz
    {{6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
     {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18}},  // 16000 Hz
    {{6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
     {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18}},  // 11025 Hz
    {{6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
     {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18}},  // 12000 Hz
    {{12, 12, 12, 12, 12, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 76, 90, 2, 2, 2, 2, 2},
     {8, 8, 8, 12, 16, 20, 24, 28, 36, 2, 2, 2, 26}},  // 8000 Hz
};
// clang-format on

// Long bands up to line `split`, short ones from there; a short band that straddles it keeps its upper part.
constexpr BandTable make_band_table(const BandWidths& widths, BandLayout layout, int split) {
  BandTable table{layout, 0, 0, {}};
  // The start after the last entry is thus 576, which lets width() work for the top band too.
  table.starts.fill(granule_lines);
  int line = 0;
  const auto add_entry = [&](int width) {
    table.starts[table.entries++] = static_cast<int16_t>(line);
    line += width;
  };
  while (line < split) add_entry(widths.long_bands[table.long_entries++]);

  int band_end = 0;
  for (const int band_width : widths.short_bands) {
    band_end += short_windows * band_width;
    const int width = (band_end - line) / short_windows;
    for (int window = 0; window < short_windows && width > 0; ++window) add_entry(width);
  }
  return table;
}

constexpr auto band_tables = table_math::make_table<std::size(widths_by_rate)>([](int rate) {
  const BandWidths& widths = widths_by_rate[rate];
  // In the order of BandLayout, whose value is the index.
  return std::array{make_band_table(widths, BandLayout::long_bands, granule_lines),
                    make_band_table(widths, BandLayout::short_bands, 0),
                    make_band_table(widths, BandLayout::mixed_bands, mixed_long_subbands * subband_lines)};
});

}  // namespace

const BandTable& band_table(MpegHeader header, BandLayout layout) {
  const int version = header.is_mpeg1() ? 0 : header.version() == MpegHeader::Version::mpeg2 ? 1 : 2;
  // MPEG-2 with rate index 1 gives row 3 * 1 + 1 = 4, which is 24000 Hz. The rate index must be
  // from 0 to 2.
  return band_tables[3 * version + header.sample_rate_index()][static_cast<int>(layout)];
}

}  // namespace vemo::mpegaudio
