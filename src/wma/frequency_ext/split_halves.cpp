/*
 * Turns a spectrum into the half sums of its pairs, followed by their half differences, and back
 * again.
 */
#include "wma/frequency_ext/split_halves.h"

#include "wma/pro/spectrum_kernels.h"

namespace vemo::wma::frequency_ext {

// Each pass exchanges the middle two of every four blocks.
void zwmadp_freqex_deinterleave(std::span<int32_t> values, Shuffle direction) {
  // Eight entries take two passes: 01234567 becomes 02134657 and then 02461357. Each pass undoes
  // itself, so the same passes in reverse order lead back.
  const int passes = floor_log2(values.size()) - 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int block = 1 << (direction == Shuffle::apart ? pass : passes - 1 - pass);
    for (auto four = values.begin(); four != values.end(); four += 4 * block)
      std::swap_ranges(four + block, four + 2 * block, four + 2 * block);
  }
}

void split_into_halves(Spectrum& spectrum) {
  const std::span<int32_t> x = spectrum.values;
  for (size_t i = 0; i < x.size(); i += 2) {
    // In 64 bits the sum cannot overflow, and its half fits 32 bits again.
    const int64_t even = x[i];
    x[i] = static_cast<int32_t>((even + x[i + 1]) / 2);
    x[i + 1] = static_cast<int32_t>((even - x[i + 1]) / 2);
  }
  zwmadp_freqex_deinterleave(x, Shuffle::apart);
}

void join_halves(Spectrum& spectrum) {
  const std::span<int32_t> x = spectrum.values;
  // Two values of 2^30 would add up to 2^31, which does not fit.
  if (pro::kernel::zwmad_find_max(x.data(), static_cast<int>(x.size())) >> 30) spectrum.make_room(1);
  zwmadp_freqex_deinterleave(x, Shuffle::together);
  for (size_t i = 0; i < x.size(); i += 2) {
    const int32_t sum = x[i];
    x[i] = wrap_add(sum, x[i + 1]);
    x[i + 1] = wrap_sub(sum, x[i + 1]);
  }
}

}  // namespace vemo::wma::frequency_ext
