// The tile at work: a subframe, or a tile of the ring.
#pragma once

#include "wma/frequency_ext/state.h"
#include "wma/pro/plus_state.h"

namespace vemo::wma::frequency_ext {

struct Tile {
  // In the current domain. `channel_mask` has bit c for each channel c that takes the extension.
  Tile(pro::zwmadp_plus_state& state, uint32_t channel_mask, int tile_size)
      : plus(state),
        fex(*state.fex),
        bits(state.bits),
        stream(state.audio.stream),
        params(fex.params[static_cast<int>(fex.domain)]),
        settings(fex.settings[static_cast<int>(fex.domain)]),
        channels(channel_mask),
        size(tile_size) {}

  pro::zwmadp_plus_state& plus;
  State& fex;
  BitInput& bits;
  const StreamParams& stream;
  zwmadp_fex_gparams& params;
  Settings& settings;
  uint32_t channels;
  int size;

  // The rest is about the current channel. With split halves, all but full_coded_end count in one half.
  int channel = 0;
  int full_coded_end = 0;  // of the core's coefficients in the channels that it depends on
  int coded_end = 0;
  int end_bin = 0;  // where the regular bands start
  std::span<int32_t> scale_sizes;
  std::span<Band> bands;

  bool is_in_ring() const { return params.domain == Domain::reconstruction; }
  bool has_channel(int c) const { return channels >> c & 1; }
  int channel_count() const { return std::popcount(channels); }
  int first_channel() const { return std::countr_zero(channels); }
  int ordinal() const { return std::popcount(channels & low_mask(channel)); }
  const ChannelSettings& own() const { return settings.channels[ordinal()]; }
  std::span<ChannelSettings> channel_settings() {
    return std::span(settings.channels).first(channel_count());
  }

  int coded_size() const { return size >> settings.split_halves; }
  int bin_of(int hz) const { return saturate<int32_t>(2 * mul_wide(hz, size) / stream.sample_rate); }
  // The same, within the spectrum.
  int limited_bin_of(int hz) const {
    return static_cast<int>(std::clamp<int64_t>(mul_wide(hz, size) / params.nyquist, 0, size));
  }
};

inline ChannelScales zwmadp_freqex_init_pc_info(State& fex, int channel) {
  return {fex.slot(fex.scratch.scale_indexes, channel), fex.slot(fex.scratch.scale_gains, channel)};
}

}  // namespace vemo::wma::frequency_ext
