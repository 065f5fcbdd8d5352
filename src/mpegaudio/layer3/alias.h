// The butterflies that undo the aliasing between neighbouring subbands (ISO/IEC 11172-3, Table B.9).
#pragma once

#include <array>
#include <cstdint>

#include "common/kernel.h"
#include "common/table_math.h"

namespace vemo::mpegaudio {

inline constexpr int alias_butterflies = 8;

struct AliasCoefficients {
  std::array<int32_t, alias_butterflies> cs;  // Q31
  std::array<int32_t, alias_butterflies> ca;  // Q31, without the standard's minus sign
};

inline constexpr AliasCoefficients zmp123d_tbl_ar_csca = [] {
  constexpr double c[alias_butterflies] = {0.6, 0.535, 0.33, 0.185, 0.095, 0.041, 0.0142, 0.0037};
  AliasCoefficients table{};
  for (int i = 0; i < alias_butterflies; ++i) {
    const double length = table_math::sqrt(1 + c[i] * c[i]);
    table.cs[i] = table_math::to_fixed(1 / length, 31);
    table.ca[i] = table_math::to_fixed(c[i] / length, 31);
  }
  return table;
}();

// The two lines lie equally far below and above a boundary.
template <typename Signal>
VEMO_INLINE void alias_butterfly(Signal& low, Signal& high, Signal cs, Signal ca) {
  const Signal new_low = (low * cs).wrapping_add(high * ca);
  high = (high * cs).wrapping_sub(low * ca);
  low = new_low;
}

}  // namespace vemo::mpegaudio
