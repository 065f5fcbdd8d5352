#pragma once

#include <array>
#include <cstdint>

#include "common/memory.h"
#include "common/units.h"
#include "ogg/reader/pages.h"

namespace vemo::ogg {

struct IndexEntry {
  int64_t time;
  zoggd_pos position;
};

struct zoggd_idx_chunk {
  std::array<IndexEntry, 128> entries;
  size_t count = 0;
};

// Where key packets lie, about one for every two seconds of what has been read. It starts with the first data
// packet at time 0.
class TimeIndex {
 public:
  static constexpr int64_t interval = 2 * ticks_per_second;

  // Without memory the entry is lost; the next one falls due an interval later in any case.
  bool add(int64_t time, const zoggd_pos& position);
  // The index covers what lies before this time.
  int64_t next_time() const { return next_time_; }

  const IndexEntry& first() const { return chunks_[0]->entries[0]; }
  const IndexEntry& last() const { return chunks_.back()->entries[chunks_.back()->count - 1]; }
  // The last entry at or before `time`; null when there is none.
  const IndexEntry* find(int64_t time) const;

 private:
  Vector<Owned<zoggd_idx_chunk>> chunks_;
  int64_t next_time_ = 0;
};

}  // namespace vemo::ogg
