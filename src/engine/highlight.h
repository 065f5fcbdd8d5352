// The search for the point at which a song rises into a loud, sustained passage.
#pragma once

#include <cstdint>
#include <span>

#include "engine/power.h"
#include "vemo/vemo.h"

namespace vemo::engine {

inline constexpr int64_t no_windows = -1;
inline constexpr int64_t nothing_stands_out = 20;

// The start of the highlight in milliseconds, or one of the two values above. `items` are sorted by time in
// place; `duration` is in ticks.
int64_t find_highlight(std::span<vemo_power_node> items, int64_t duration, float hop_seconds,
                       float window_seconds);

// The same for the power lists of all workers.
int64_t vemo_get_highlt_bypower(const vemo_ctx& context);

}  // namespace vemo::engine
