// |x|^(4/3), the law by which the MPEG audio coders (ISO/IEC 11172-3, 13818-7, 14496-3) quantise spectral
// lines, without evaluating a power: a table below 1,024 and, above, (8 i)^(4/3) = 16 i^(4/3) with straight
// lines between, in eighths.
#pragma once

#include <cstdint>

#include "common/table_math.h"

namespace vemo {

// For magnitudes up to `Highest`, with `FractionBits`.
template <int FractionBits, int Highest>
struct FourThirdsPower {
  static constexpr int first_interpolated = 1024;
  static_assert(Highest >= first_interpolated);

  static constexpr auto table = table_math::make_table<Highest / 8 + 2>(
      [](int x) { return table_math::to_fixed(table_math::pow(x, 4.0 / 3), FractionBits); });

  static constexpr int32_t of(int magnitude) {
    if (magnitude < first_interpolated) return table[magnitude];
    const int i = magnitude / 8;
    return table[i] * 16 + (table[i + 1] - table[i]) * 2 * (magnitude % 8);
  }
};

}  // namespace vemo
