// The quantiser of frequency extension's frequencies, and the widths of its motion vectors and scales.
#pragma once

#include <algorithm>

#include "wma/fast_float.h"

namespace vemo::wma::frequency_ext {

// The cell of `value` when low..high is divided into at most `levels`.
constexpr int zwmadp_freq_ex_quant(int value, int levels, int low, int high) {
  const int range = high - low + 1;
  const int64_t index = range > levels ? mul_wide(levels, value - low) / range : value - low;
  return static_cast<int>(std::clamp<int64_t>(index, 0, levels - 1));
}

// The centre of that cell.
constexpr int zwmadp_freq_ex_inv_quant_cter(int index, int levels, int low, int high) {
  const int range = high - low + 1;
  const int64_t offset = range > levels ? (mul_wide(range, 2 * index + 1) + levels) / levels / 2 : index;
  return low + std::max(static_cast<int>(offset), 0);
}

inline constexpr int base_scale_bins = 234;

constexpr int zwmadp_freq_ex_idx_2_mv_bins(int code) { return 16 << code; }
constexpr int zwmadp_freq_ex_idx_2_scale_bins(int code) { return base_scale_bins << code; }

// Of the codes of a motion vector, an eighth are set aside.
struct MvBins {
  int count = 0;
  int bits = 0;
  int eighth_max = 0;
  int eighth_bits = 0;
  int sixteenth = 0;
  int sixteenth_max = 0;

  // The other seven eighths, in truncated binary.
  int rest = 0;
  int rest_bits = 0;
  int rest_spare = 0;
};

struct ScaleBins {
  int count = 0;
  int bits = 0;
  int fine_bits = 0;  // beyond those of base_scale_bins
  uint32_t fine_mask = 0;
  int floor = 2;  // a band has parameters only if its scale is above this
};

// For these two, `count` is the bins times their multiplier.
constexpr MvBins zwmadp_freq_ex_set_mv_bins(int count) {
  const int bits = zwmad_log2(count);
  const int rest = static_cast<int>(mul_wide(count, 7) / 8);
  const int rest_bits = std::max(ceil_log2(rest), 0);
  return {count,    bits,       count / 8 - 1,
          bits - 3, count / 16, count / 16 - 1,
          rest,     rest_bits,  static_cast<int>((1U << rest_bits) - rest)};
}

constexpr ScaleBins zwmadp_freq_ex_set_sc_bins(int count) {
  const int fine_bits = zwmad_log2(count / base_scale_bins);
  return {count, std::max(ceil_log2(count), 0), fine_bits, low_mask(fine_bits)};
}

}  // namespace vemo::wma::frequency_ext
