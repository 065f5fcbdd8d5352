#pragma once

#include <cstdint>
#include <span>

#include "engine/list.h"

namespace vemo::engine {

// Mono 16-bit PCM.
using Window = std::span<const int16_t>;

struct vemo_power_node {
  int32_t power;  // whole decibels above one step of 16 bits
  int64_t time;   // of the window's start, in milliseconds
};

// Appends the power of a window to a list of vemo_power_node. Without memory the window is dropped.
void get_powerlv(vemo_list* powers, int64_t time, int32_t sample_count, Window window);

// Orders of vemo_power_node in the form that qsort takes: loudest first, earliest first.
int compare_power(const void* a, const void* b);
int compare_time(const void* a, const void* b);

}  // namespace vemo::engine
