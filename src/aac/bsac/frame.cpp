/*
 * Decodes one BSAC frame from its headers to quantised lines in window order. The layers share one
 * arithmetic decoder and are taken in order, base layers first, until the plan, the data or valid
 * side information runs out; what was decoded by then is kept. Scale factors pass from frame to
 * frame through the state.
 */
#include "aac/bsac/frame.h"

#include <algorithm>

#include "aac/bsac/side_info.h"
#include "aac/bsac/spectra.h"

namespace vemo::aac::bsac {
namespace {

constexpr int max_frame_bytes = 40'835;
constexpr int max_enhancement_layers = 48;

// The arithmetic decoder reads ahead of its symbols, so a frame counts as having four more bytes, of zeros.
bool is_spent(const BitCursor& bits) { return bits.remaining() <= -32; }

void decode_layers(FrameState& frame, const BitCursor& bits) {
  // The position is that after the headers, as the arithmetic decoder reads nothing until its
  // first symbol.
  const zaacd_bsac_layer_plan plan =
      plan_layers(frame.tables, frame.header, frame.layout(), static_cast<int>(bits.position()));
  const auto decode_lines =
      frame.header.channel_count == 1 ? zaacd_bsac_spectra_mono : zaacd_bsac_spectra_stereo;
  const int count = std::min(plan.count, plan.base_count + max_enhancement_layers);
  for (int index = 0; index < count && !is_spent(bits); ++index) {
    const Layer& layer = plan.layers[index];
    const bool is_base = index < plan.base_count;
    // Has to precede the side information, whose symbols are charged to the same budget.
    frame.decoder.grant(layer.budget);
    if (!zaacd_bsac_side_info(frame, layer, is_base)) return;
    decode_lines(frame, layer, is_base ? frame.header.base_snf : 1);
    // Gets only the layers before this one, so none for the first.
    zaacd_bsac_spectra_rest(frame, std::span(plan.layers).first(index));
  }
}

// Base layers of short windows can reach beyond max_sfb. Those lines have no scale factor, and are dropped.
void deinterleave_windows(Channel& channel) {
  const WindowLayout& layout = channel.stream.layout;
  // A separate buffer, because source and target overlap; its zeros are what the dropped lines
  // become.
  std::array<int32_t, frame_length> ordered = {};
  for (int group = 0, start = 0; group < layout.group_count;
       start += layout.group_length[group++] * short_length) {
    const int32_t* next = &channel.values[start];
    for (int line = 0; line < layout.bands.offsets[layout.max_sfb]; line += 4) {
      for (int window = 0; window < layout.group_length[group]; ++window, next += 4) {
        std::copy_n(next, 4, &ordered[start + window * short_length + line]);
      }
    }
  }
  std::ranges::copy(ordered, channel.values.begin());
}

void zaacd_bsac_frame(State& state, Header header, BitCursor& bits, std::span<Channel> channels) {
  if (!read_general_info(bits, header, channels)) return;
  FrameState frame = {*state.tables, header, channels, state.noise, ArithmeticDecoder(bits)};
  decode_layers(frame, bits);
  // Must wait for the last layer, since the layers fill the interleaved order.
  if (frame.layout().is_short()) std::ranges::for_each(channels, deinterleave_windows);
  bits.align();
}

}  // namespace

int zaacd_bsac(State& state, const zaacd_cfg& config, BitCursor& bits, RawBlock& block) {
  if (!state.tables || config.channels < 1 || config.channels > max_channels) return ZAAC_UNSUPPORTED;
  if (bits.remaining() > 8 * max_frame_bytes) return ZAAC_UNSUPPORTED;
  const Header header =
      read_header(bits, zaacd_rate_to_sfi(config.sample_rate), static_cast<int>(config.channels));
  // The refusals all come before the block and the state are changed.
  if (header.is_segmented) return ZAAC_UNSUPPORTED;

  block.clear();
  block.channel_count = header.channel_count;
  // Restarts the noise, so that a frame's noise does not depend on the frames before it.
  state.noise = {};
  const std::span<Channel> channels = block.decoded();
  // Follows block.clear(), so that the previous frame's values are in place when decoding starts.
  for (size_t i = 0; i < channels.size(); ++i) channels[i].stream.scale_factors = state.scale_factors[i];
  zaacd_bsac_frame(state, header, bits, channels);
  for (size_t i = 0; i < channels.size(); ++i) state.scale_factors[i] = channels[i].stream.scale_factors;
  return ZAAC_OK;
}

}  // namespace vemo::aac::bsac
