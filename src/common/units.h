// Stream times are signed 64-bit counts of ticks of 100 ns.
#pragma once

#include <cstdint>

namespace vemo {

inline constexpr int64_t ticks_per_millisecond = 10'000;
inline constexpr int64_t ticks_per_second = 10'000'000;

// value * multiplier / divisor, truncated, without overflow on the way; a result beyond 64 bits saturates,
// and a divisor of 0 gives 0. For times, sizes and positions, any of which may come from a file.
int64_t rescale(int64_t value, int64_t multiplier, int64_t divisor);

}  // namespace vemo
