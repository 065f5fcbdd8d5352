/*
 * Transforms a frame as one long block or eight short ones and clears the lines above the
 * passband. For a long block the result goes straight into the spectrum, with the channel's lines
 * as scratch. For short blocks the two swap roles: the windows collect in the channel's lines, and
 * interleave then writes them to the spectrum band by band.
 */
#include "aac/encoder/transform.h"

#include <algorithm>

#include "aac/mdct.h"
#include "common/fixed_point.h"
#include "common/table_math.h"

namespace vemo::aac::encoder {
namespace {

// 1 / rate, Q35.
constexpr auto rate_reciprocals = table_math::make_table<rate_count>(
    [](int index) { return table_math::to_fixed(1.0 / sample_rates[index], 35); });

void interleave(const BandTable& bands, const Lines& by_window, Lines& by_band) {
  int32_t* next = by_band.data();
  for (int band = 0; band < bands.count; ++band) {
    for (int window = 0; window < short_windows; ++window) {
      next = std::copy_n(&by_window[window * short_length + bands.offsets[band]], bands.width(band), next);
    }
  }
}

}  // namespace

int32_t bandwidth_for(int kilobits_per_second) {
  // At 24 kbit/s this gives 2667 + 156 * 24 = 6411 Hz.
  if (kilobits_per_second < 32) return (2667 + 156 * kilobits_per_second) << 8;
  if (kilobits_per_second < 64) return (4000 + 125 * kilobits_per_second) << 8;
  return (9000 + 86 * kilobits_per_second) << 8;
}

void zaace_tf_lpf(std::span<int32_t> lines, const Passband& passband) {
  // Of the Nyquist frequency, Q19.
  const int32_t share = mul_shift_rounded<23>(rate_reciprocals[passband.rate_index], passband.bandwidth);
  // Q35 times Q8, shifted by 23, is a Q20 fraction of the sample rate, which reads as Q19 of half
  // the rate. For 12 kHz at 48 kHz the share is 0.5, so of 1,024 lines those from 513 on are
  // cleared.
  const size_t last = mul_shift_rounded<19>(share, static_cast<int32_t>(lines.size()));
  if (last < lines.size()) std::ranges::fill(lines.subspan(last + 1), 0);
}

void zaace_tf(const History& history, WindowSequence sequence, const Passband& passband, Lines& spectrum,
              CodedChannel& channel) {
  channel.sequence = sequence;
  channel.bands = (channel.is_short() ? short_bands : long_bands)[passband.rate_index];
  channel.max_sfb = channel.bands.count;

  const auto transform = [&](int first_sample, Lines& scratch, std::span<int32_t> lines) {
    zaac_mdct(&history[first_sample], scratch.data(), lines.data(), sequence, WindowShape::sine,
              WindowShape::sine);
    zaace_tf_lpf(lines, passband);
  };
  if (!channel.is_short()) return transform(0, channel.lines, spectrum);
  // Successive blocks start 128 samples apart and are 256 long, so each overlaps the next by half.
  for (int start = 0; start < frame_length; start += short_length) {
    transform(flat_length + start, spectrum, std::span(channel.lines).subspan(start, short_length));
  }
  interleave(channel.bands, channel.lines, spectrum);
}

}  // namespace vemo::aac::encoder
