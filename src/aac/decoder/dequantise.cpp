/*
 * Turns quantised lines into a spectrum in place: the 4/3 power by table, the scale factor of each
 * band, and for short windows a reordering through the scratch buffer. Scale factors must come
 * before the reordering, because they find their lines by position in stream order. The Q11
 * fraction of the powers is taken out again by the scale factor's exponent.
 */
#include "aac/decoder/dequantise.h"

#include <algorithm>

#include "aac/decoder/tns.h"
#include "common/fixed_point.h"
#include "common/four_thirds_power.h"
#include "common/table_math.h"

namespace vemo::aac {
namespace {

constexpr uint32_t largest_magnitude = 8191;

using Powers = FourThirdsPower<power_fraction_bits, largest_magnitude>;
constexpr const auto& zaacd_tbl_iq = Powers::table;  // k^(4/3), Q11

// The same with signs, for the values that nearly all lines have.
constexpr int small_limit = 256;
constexpr auto small_powers = table_math::make_table<2 * small_limit>([](int index) {
  const int value = index - small_limit;
  return value < 0 ? -zaacd_tbl_iq[-value] : zaacd_tbl_iq[value];
});

int32_t any_power(int32_t value) {
  // Compared as unsigned, so that a magnitude that wraps to a negative number is held to the limit
  // too.
  const int magnitude = static_cast<int>(std::min(static_cast<uint32_t>(wrap_abs(value)), largest_magnitude));
  const int32_t power = Powers::of(magnitude);
  return value < 0 ? -power : power;
}

void dequantise(Channel& channel, int32_t* scratch) {
  int32_t* lines = channel.values.data();
  zaacd_inverse_quantization(lines);
  zaacd_apply_scalefactors(channel.stream, lines);
  if (!channel.stream.layout.is_short()) return;
  zaacd_deinterleave(channel.stream.layout, lines, scratch);
  std::copy_n(scratch, frame_length, lines);
}

}  // namespace

VEMO_CLONED void zaacd_inverse_quantization(int32_t* lines) {
  const auto index_of = [](int32_t line) { return static_cast<uint32_t>(line) + small_limit; };
  constexpr int run = 64;
  for (const int32_t* end = lines + frame_length; lines != end; lines += run) {
    uint32_t indexes = 0;
    // The table has 512 entries, a power of two, so the OR is below 512 exactly when each index
    // is. Lines of -256 and 255 give 0 and 511; 256 gives 512, and -257 wraps to a huge index.
    // Either sends the whole run to any_power().
    for (int i = 0; i < run; ++i) indexes |= index_of(lines[i]);
    if (indexes < small_powers.size()) [[likely]] {
#pragma GCC unroll 16
      for (int i = 0; i < run; ++i) lines[i] = small_powers[index_of(lines[i])];
    } else {
      std::transform(lines, lines + run, lines, any_power);
    }
  }
}

void zaacd_apply_scalefactors(const zaacd_stream_rec& stream, int32_t* lines) {
  // A line of 8 arrives as 16 x 2048. With scale factor 106 the exponent is 26 - 36 = -10 and the
  // fraction 2, so 32 x 1.414 gives 45.
  constexpr int exponent_offset = 100 / 4 + power_fraction_bits;
  const WindowLayout& layout = stream.layout;
  for (int group = 0; group < layout.group_count; ++group) {
    const int windows = layout.group_length[group];
    for (int band = 0; band < layout.max_sfb; ++band) {
      const int32_t scale_factor = stream.scale_factors[band_entry(group, band)];
      kernel::zaacd_apply_sf((scale_factor >> 2) - exponent_offset, scale_factor & 3,
                             windows * layout.bands.width(band),
                             lines + windows * layout.bands.offsets[band]);
    }
    lines += windows * short_length;
  }
}

void zaacd_deinterleave(const WindowLayout& layout, const int32_t* lines, int32_t* ordered) {
  for (int group = 0; group < layout.group_count; ++group) {
    const int windows = layout.group_length[group];
    // Goes through all bands, not just up to max_sfb, since the source pointer must pass the whole
    // group.
    for (int band = 0; band < layout.bands.count; ++band) {
      const int width = layout.bands.width(band);
      for (int window = 0; window < windows; ++window, lines += width) {
        std::copy_n(lines, width, ordered + window * short_length + layout.bands.offsets[band]);
      }
    }
    ordered += windows * short_length;
  }
}

void zaacd_iq(RawBlock& block, int32_t* scratch) {
  for (Channel& channel : block.decoded()) dequantise(channel, scratch);
  if (!block.has_coupling) return;
  Channel& coupling = block.coupling.channel;
  dequantise(coupling, scratch);
  // The coupling channel's own filter must have run before its spectrum is added to a target, on
  // either side of that target's TNS.
  zaacd_tns_decode_frame(coupling.stream, coupling.values.data());
}

}  // namespace vemo::aac
