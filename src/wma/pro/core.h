// What the steps of a Pro subframe share.
#pragma once

#include <array>
#include <cstdint>

#include "wma/pro/levels.h"
#include "wma/pro/subframe_header.h"

namespace vemo::wma::pro {

// About the values at a channel's `coef`, of which there is room for the subframe's size, also at half rate.
struct ChannelSpectrum {
  int coded_end = 0;  // just behind the highest coefficient that the channel's own bits gave

  // The values have shift - step_frac_bits fraction bits, once they have been weighted.
  int shift = 0;
  int step_frac_bits = 0;
  fast_float step{};  // the largest of its bands, less step_frac_bits

  // Channel extension makes the channel from another. It has no values then, and `coef` is left alone.
  bool is_derived = false;
};

struct Core {
  zwmad_audio_obj& audio;
  SubframeHeader header{};
  const AdaptiveCodes* adaptive = nullptr;  // null for the fixed variant

  bool is_scaled = true;  // the values are shifted for headroom between the steps; not with base-plus
  int out_shift = 0;      // the fraction bits of a level as it is read

  int coded_end = 0;  // the largest of the subframe's channels
  std::array<ChannelSpectrum, max_channels> spectra{};

  LevelSyntax level_syntax(int channel) const {
    const std::optional<int> vec_count = header.channels[channel].vec_count;
    return {audio.subframe.bands, audio.subframe.size, out_shift,
            header.vec_count_coded ? vec_count : std::nullopt, adaptive};
  }

  bool is_silent() const {
    return std::ranges::none_of(audio.subframe.channels(), [&](int c) { return audio.ch_info[c].coded; });
  }
};

}  // namespace vemo::wma::pro
