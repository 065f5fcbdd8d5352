// The loop over an LMS filter's samples, into which each set of kernels inlines its own step.
#pragma once

#include <algorithm>

#include "common/kernel.h"
#include "wma/lossless/lms.h"

namespace vemo::wma::lossless {

// What a history keeps of a sample: 16 bits, or 24.
template <typename Entry>
constexpr Entry history_entry(int32_t sample) {
  return static_cast<Entry>(saturate_bits < sizeof(Entry) == 2 ? 16 : 24 > (sample));
}

template <auto Step, typename Entry>
VEMO_INLINE void lms_loop(zwmadl_lms& filter, Entry* hist, Samples samples) {
  const int order = filter.order;
  const int shift = filter.shift;
  const int step = filter.step;
  int16_t* upd = filter.upd.data();
  int recent = filter.recent;
  for (int32_t& sample : samples) {
    const int32_t sum = Step(filter.coefs.data(), hist + recent, upd + recent, order >> 3, sign_of(sample));
    sample = wrap_add(sample, wrap_add(sum, rounding_for(shift)) >> shift);
    if (recent == 0) [[unlikely]] {
      std::copy_n(hist, order, hist + order);
      std::copy_n(upd, order, upd + order);
      recent = order;
    }
    --recent;
    hist[recent] = history_entry<Entry>(sample);
    upd[recent] = static_cast<int16_t>(sign_of(sample) * step);
    // The older a tap, the less it adapts.
    upd[recent + (order >> 4)] >>= 2;
    upd[recent + (order >> 3)] >>= 1;
  }
  filter.recent = recent;
}

}  // namespace vemo::wma::lossless
