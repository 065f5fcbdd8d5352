#pragma once

#include <array>
#include <cstdint>

#include "common/memory.h"
#include "common/units.h"

namespace vemo {

struct zcmn_idx_blk {
  static constexpr int capacity = 128;

  std::array<int64_t, capacity> key;  // times, ascending
  std::array<int64_t, capacity> position;
  Owned<zcmn_idx_blk> next;
  int count = 0;
};

// Pairs of time and file position, about one for every five seconds, in a chain of blocks.
class SeekIndex {
 public:
  static constexpr int64_t interval = 5 * ticks_per_second;

  struct Entry {
    int64_t time;
    int64_t position;
  };

  ~SeekIndex();

  // Allocates the first block.
  [[nodiscard]] bool create();
  bool empty() const { return first_->count == 0; }

  // Appends an entry, and the next one falls due an interval later. Without memory nothing changes.
  bool add(int64_t time, int64_t position);
  // The time from which the next entry is due: the index covers what lies before it.
  int64_t next_time() const { return next_time_; }
  void set_next_time(int64_t time) { next_time_ = time; }

  // The last entry at or before `time`, or the first of all. The index must not be empty.
  Entry find(int64_t time) const;

 private:
  Owned<zcmn_idx_blk> first_;
  zcmn_idx_blk* last_ = nullptr;
  int64_t next_time_ = 0;
};

}  // namespace vemo
