#pragma once

#include <cstdint>
#include <span>

#include "common/memory.h"

namespace vemo::engine {

// Mono 16-bit PCM.
using Window = std::span<const int16_t>;

struct vemo_power_node {
  int32_t power;  // whole decibels above one step of 16 bits
  int64_t time;   // of the window's start, in milliseconds
};

// The powers of one worker's windows in the order measured, in room that is made once, for its segment.
class PowerList {
 public:
  // Empties the list and makes room for `capacity` items.
  [[nodiscard]] bool allocate(int capacity) {
    count_ = 0;
    return capacity >= 0 && items_.allocate(static_cast<uint64_t>(capacity));
  }

  int capacity() const { return static_cast<int>(items_.size()); }
  size_t size() const { return count_; }
  std::span<const vemo_power_node> items() const { return items_.span().first(count_); }

  // Without room the item is dropped.
  void append(const vemo_power_node& item) {
    if (count_ < items_.size()) items_[count_++] = item;
  }

 private:
  Buffer<vemo_power_node> items_;
  size_t count_ = 0;
};

// Appends the power of a window to a list. Without room, or without a list, the window is dropped.
void get_powerlv(PowerList* powers, int64_t time, int32_t sample_count, Window window);

// Orders of vemo_power_node: loudest first, earliest first. Negative when `a` goes first.
int compare_power(const vemo_power_node& a, const vemo_power_node& b);
int compare_time(const vemo_power_node& a, const vemo_power_node& b);

}  // namespace vemo::engine
