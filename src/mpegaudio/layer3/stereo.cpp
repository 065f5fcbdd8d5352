#include "mpegaudio/layer3/stereo.h"

#include <algorithm>
#include <numbers>
#include <optional>

#include "common/table_math.h"
#include "mpegaudio/layer3/side_info.h"

namespace vemo::mpegaudio {
namespace {

// What each channel gets of the left channel's lines (Q30). In a frame with MS stereo the lines carry its
// factor of 1 / sqrt(2), which these undo.
struct Balance {
  int32_t left;
  int32_t right;
};

constexpr int mpeg1_positions = 7;

// The ratio of left to right is tan(position pi / 12).
constexpr auto make_mpeg1_balances(double gain) {
  return table_math::make_table<mpeg1_positions>([&](int position) {
    const double left = table_math::sin_pi(position / 12.0);
    const double right = table_math::cos_pi(position / 12.0);
    return Balance{table_math::to_fixed(gain * left / (left + right), 30),
                   table_math::to_fixed(gain * right / (left + right), 30)};
  });
}

constexpr auto zmp123d_tbl_js_coef_is = make_mpeg1_balances(1);
constexpr auto zmp123d_tbl_js_coef_isms = make_mpeg1_balances(std::numbers::sqrt2);

// From sqrt(2) down in steps of 2^(-1/4) (Q30).
constexpr auto zmp123d_tbl_js_power_of_two = table_math::make_table<6>(
    [](int i) { return table_math::to_fixed(table_math::exp2((2 - i) / 4.0), 30); });

VEMO_CLONED void apply_ms(StereoSpectra& spectra, int first, int end) {
  for (int line = first; line < end; ++line) {
    const int32_t mid = spectra[0].lines[line];
    const int32_t side = spectra[1].lines[line];
    spectra[0].lines[line] = wrap_add(mid, side);
    spectra[1].lines[line] = wrap_sub(mid, side);
  }
}

void zmp123d_is_scale(StereoSpectra& spectra, int first, int end, Balance balance) {
  for (int line = first; line < end; ++line) {
    const int32_t value = spectra[0].lines[line];
    spectra[0].lines[line] = mul_high(value, balance.left) << 2;
    spectra[1].lines[line] = mul_high(value, balance.right) << 2;
  }
}

// Intensity coding starts, in each window, above the last line of the right channel.
class IntensityRegion {
 public:
  IntensityRegion(const BandTable& bands, const Lines& right) : bands_(bands) {
    std::array<bool, short_windows> has_signal{};  // at or above the entry
    for (int entry = bands.entries - 1; entry >= 0; --entry) {
      const bool sounds =
          std::any_of(right.begin() + bands.starts[entry], right.begin() + bands.starts[entry + 1],
                      [](int32_t line) { return line != 0; });
      if (bands.is_long(entry)) has_signal.fill(has_signal[0] || has_signal[1] || has_signal[2]);
      bool& is_plain = has_signal[bands.is_long(entry) ? 0 : bands.window(entry)];
      is_plain = is_plain || sounds;
      contains_[entry] = !is_plain;
    }
  }

  bool contains(int entry) const { return contains_[entry]; }

  // The entry whose scale factor is the position of `entry`. The top band has none and takes that of the band
  // below.
  int position_entry(int entry) const {
    const int band_entries = bands_.layout == BandLayout::long_bands ? 1 : short_windows;
    return entry < bands_.entries - band_entries ? entry : entry - band_entries;
  }

 private:
  const BandTable& bands_;
  std::array<bool, max_band_entries> contains_{};
};

// This and zmp123d_js_lsf give nothing for an illegal position.
std::optional<Balance> zmp123d_js_mpeg1(int position, bool ms_stereo) {
  if (position >= mpeg1_positions) return std::nullopt;
  return (ms_stereo ? zmp123d_tbl_js_coef_isms : zmp123d_tbl_js_coef_is)[position];
}

// An odd position lowers the left channel, an even one the right.
Balance zmp123d_js_lsf_band(int position, int intensity_scale, bool ms_stereo) {
  const int32_t* steps = &zmp123d_tbl_js_power_of_two[ms_stereo ? 0 : 2];
  const int quarter_steps = (position + 1) / 2 << intensity_scale;
  const int32_t lowered = steps[quarter_steps % 4] >> quarter_steps / 4;
  return position % 2 ? Balance{lowered, steps[0]} : Balance{steps[0], lowered};
}

std::optional<Balance> zmp123d_js_lsf(const GranuleInfo& granule, const ScaleFactors& positions,
                                      const IntensityRegion& region, int entry, bool ms_stereo) {
  const int source = region.position_entry(entry);
  const int intensity_scale = granule.scalefac_compress % 2;
  if (!region.contains(source)) return zmp123d_js_lsf_band(0, intensity_scale, ms_stereo);
  if (positions.is_illegal_position[source]) return std::nullopt;
  return zmp123d_js_lsf_band(positions.values[source], intensity_scale, ms_stereo);
}

}  // namespace

void zmp123d_js(MpegHeader header, const GranuleInfo& granule, const ScaleFactors& positions,
                StereoSpectra& spectra) {
  const bool ms_stereo = uses_ms_stereo(header);
  if (!ms_stereo && !uses_intensity(header)) return;
  const int count = std::max(spectra[0].nonzero_count, spectra[1].nonzero_count);
  spectra[0].nonzero_count = spectra[1].nonzero_count = count;
  if (!uses_intensity(header)) return apply_ms(spectra, 0, count);

  const BandTable& bands = *granule.bands;
  const IntensityRegion region(bands, spectra[1].lines);
  for (int entry = 0; bands.starts[entry] < count; ++entry) {
    std::optional<Balance> balance;
    if (region.contains(entry)) {
      balance = header.is_mpeg1()
                    ? zmp123d_js_mpeg1(positions.values[region.position_entry(entry)], ms_stereo)
                    : zmp123d_js_lsf(granule, positions, region, entry, ms_stereo);
    }
    if (balance) {
      zmp123d_is_scale(spectra, bands.starts[entry], bands.starts[entry + 1], *balance);
    } else if (ms_stereo) {
      apply_ms(spectra, bands.starts[entry], bands.starts[entry + 1]);
    }
  }
}

}  // namespace vemo::mpegaudio
