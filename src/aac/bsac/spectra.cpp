#include "aac/bsac/spectra.h"

#include <algorithm>

namespace vemo::aac::bsac {
namespace {

// The probability of a 0 in a line that is significant.
uint32_t zaacd_bsac_sig_model(const Tables& tables, int cband_si, int plane, int history) {
  const int depth = std::min(top_plane_of(cband_si) - plane, 4);
  return tables.probabilities[tables.bases[cband_si][3 + depth] + std::min(history, 16) - 1];
}

// And in one that is not, which stands at `place` in its quadruple.
uint32_t context_model(const Tables& tables, int cband_si, int plane, BitPlanes::Quadruple quadruple,
                       int place) {
  const int depth = std::min(top_plane_of(cband_si) - plane, 3);
  const int context = quadruple.current + 8 * (place + 4 * quadruple.significant);
  return tables.probabilities[tables.bases[cband_si][depth] + tables.context_offsets[context]];
}

void decode_magnitude_bit(FrameState& frame, BitPlanes& planes, int index, int32_t& value) {
  BitPlanes::Line& line = planes.lines[index];
  BitPlanes::Quadruple& quadruple = planes.quadruples[index / 4];
  const int place = index % 4;
  if (place == 0) quadruple = {0, static_cast<uint8_t>(quadruple.significant | quadruple.current)};

  const int cband_si = planes.cband_si[index / coding_band_width];
  const bool bit = frame.decoder.zaacd_decode_symbol2(
      line.history != 0 ? zaacd_bsac_sig_model(frame.tables, cband_si, line.next_plane, line.history)
                        : context_model(frame.tables, cband_si, line.next_plane, quadruple, place));
  line.history = line.history << 1 | bit;
  quadruple.current = quadruple.current << 1 | bit;
  const int32_t weight = bit << (line.next_plane - 1);
  value += value < 0 ? -weight : weight;
}

// A line's bit of its next plane, and after its first 1 the sign. False when the budget has run out; the sign
// may then be all that is missing.
bool advance_line(FrameState& frame, int channel, int index) {
  BitPlanes::Line& line = frame.planes[channel].lines[index];
  int32_t& value = frame.channels[channel].values[index];
  const auto awaits_sign = [&] { return line.history != 0 && !line.has_sign; };
  if (!awaits_sign()) decode_magnitude_bit(frame, frame.planes[channel], index, value);
  if (awaits_sign()) {
    if (!frame.decoder.has_budget()) return false;
    if (frame.decoder.zaacd_decode_symbol2(certainty / 2)) value = -value;
    line.has_sign = true;
  }
  --line.next_plane;
  return frame.decoder.has_budget();
}

// Lines are numbered through the frame here. Starting at the highest plane that any of them waits for keeps
// the lines of a quadruple in step, and so its context within the table.
void run_pass(FrameState& frame, int channels, std::span<const Interval> stretches, int lowest_plane) {
  if (!frame.decoder.has_budget()) return;
  const auto for_each_line = [&](auto visit) {
    for (const Interval lines : stretches) {
      for (int index = lines.first; index < lines.end; ++index) {
        for (int channel = 0; channel < channels; ++channel) {
          if (!visit(channel, index, frame.planes[channel].lines[index].next_plane)) return false;
        }
      }
    }
    return true;
  };
  int plane = 0;
  for_each_line([&](int, int, int next_plane) {
    plane = std::max(plane, next_plane);
    return true;
  });
  const auto advance = [&](int channel, int index, int next_plane) {
    return next_plane < plane || advance_line(frame, channel, index);
  };
  while (plane >= lowest_plane && for_each_line(advance)) --plane;
}

Interval in_frame(const FrameState& frame, int group, Interval lines) {
  const int start = frame.group_start(group);
  return {static_cast<int16_t>(start + lines.first), static_cast<int16_t>(start + lines.end)};
}

}  // namespace

void zaacd_bsac_spectra_mono(FrameState& frame, const Layer& layer, int lowest_plane) {
  run_pass(frame, 1, std::array{in_frame(frame, layer.group, layer.lines)}, lowest_plane);
}

void zaacd_bsac_spectra_stereo(FrameState& frame, const Layer& layer, int lowest_plane) {
  run_pass(frame, 2, std::array{in_frame(frame, layer.group, layer.lines)}, lowest_plane);
}

void zaacd_bsac_spectra_rest(FrameState& frame, std::span<const Layer> earlier) {
  std::array<Interval, short_windows> by_group = {};
  for (const Layer& layer : earlier)
    by_group[layer.group] = in_frame(frame, layer.group, {0, layer.lines.end});
  run_pass(frame, frame.header.channel_count, by_group, 1);
}

}  // namespace vemo::aac::bsac
