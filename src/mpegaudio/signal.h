// The butterflies of the transforms are written once, over a Signal type: this one, which is one value, or
// the lanes of a kernel. So the portable and the NEON kernels cannot differ in their formulas.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/fixed_point.h"
#include "common/kernel.h"

namespace vemo::mpegaudio {

// A Q27 value whose operators saturate.
struct ScalarSignal {
  int32_t value;

  VEMO_INLINE static ScalarSignal load(const int32_t* source) { return {*source}; }
  VEMO_INLINE void store(int32_t* destination) const { *destination = value; }

  VEMO_INLINE ScalarSignal operator+(ScalarSignal other) const {
    return {saturating_add(value, other.value)};
  }
  VEMO_INLINE ScalarSignal operator-(ScalarSignal other) const {
    return {saturating_sub(value, other.value)};
  }
  // The factor is Q31, and never -1.
  VEMO_INLINE ScalarSignal operator*(int32_t factor) const { return {mul_shift<31>(value, factor)}; }
  VEMO_INLINE ScalarSignal operator*(ScalarSignal factor) const { return *this * factor.value; }
  VEMO_INLINE ScalarSignal operator<<(int count) const {
    const int32_t shifted = std::max(value, INT32_MIN >> count) << count;
    return {value > INT32_MAX >> count ? INT32_MAX : shifted};
  }

  VEMO_INLINE ScalarSignal half() const { return {value >> 1}; }
  VEMO_INLINE ScalarSignal wrapping_add(ScalarSignal other) const { return {wrap_add(value, other.value)}; }
  VEMO_INLINE ScalarSignal wrapping_sub(ScalarSignal other) const { return {wrap_sub(value, other.value)}; }
  VEMO_INLINE ScalarSignal wrapping_shift_left(int count) const { return {value << count}; }
};

}  // namespace vemo::mpegaudio
