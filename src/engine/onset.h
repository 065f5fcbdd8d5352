#pragma once

#include <cstdint>

#include "engine/power_curve.h"

namespace vemo::engine {

// A rise that the search has settled on.
struct Rise {
  int frame;
  int64_t time;   // a first estimate of its start, in milliseconds
  int preceding;  // the level of the stretch before it
};

// Moves the estimate onto the onset that a listener would hear. `quiet_level` is the search's bound between
// quiet and loud.
int64_t find_onset(const PowerCurve& curve, const Levels& levels, int quiet_level, const Rise& rise);

}  // namespace vemo::engine
