// Tones above the coded spectrum, which are followed from subframe to subframe. Only plus mode 3 has them.
#pragma once

#include <array>
#include <cstdint>

#include "wma/base_plus/scale_factors.h"

namespace vemo::wma::base_plus {

struct PeakList {
  static constexpr int peak_max = 32;

  std::array<int32_t, peak_max> peak_pos{};  // between subframes, in the bins of a whole frame
  int peak_count = 0;

  std::span<int32_t> positions() { return std::span(peak_pos).first(peak_count); }
};

struct Peaks {
  bool peak_nlq_pending = false;  // the frame's first peak comes with the choice of the quantiser
  NonLinearQuantiser peak_nlq;
  std::array<PeakList, max_channels> lists;

  // Of the current subframe.
  bool peaks_here = false;
  int peak_limit = 0;  // where they start
  std::array<std::optional<SfValues>, max_channels>
      peak_saved_bands;  // as they were before the peaks changed them
};

// Reads the subframe's peaks. With a base-plus tile they join its levels and change its scale factors;
// otherwise they do so with the core's.
Status read_peaks(pro::zwmadp_plus_state& plus);

// Takes that change back, once the levels have been scaled.
void restore_scale_factors(pro::zwmadp_plus_state& plus);

}  // namespace vemo::wma::base_plus
