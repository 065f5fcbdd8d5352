// The analysis thread: cuts the song into segments, runs a worker on each, and searches what they measured.
#pragma once

#include <cstdint>

#include "common/units.h"
#include "engine/thread.h"

namespace vemo::engine {

// A song of this length or less has no highlight.
inline constexpr int64_t min_duration = 60 * ticks_per_second;
inline constexpr int max_analysed_seconds = 480;

// What differs between the formats.
struct AnalysisPlan {
  const char* thread_name;
  ThreadBody* worker_body;
  const char* worker_name;  // for the log
  bool single_segment = false;
};

// The body of every format's analysis thread.
void* analyse(void* context, const AnalysisPlan& plan);

}  // namespace vemo::engine
