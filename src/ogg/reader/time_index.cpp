/*
 * Appends entries to chunks of fixed size and finds them by two binary searches, first for the
 * chunk and then within it, so entries must be added in rising order of time.
 */
#include "ogg/reader/time_index.h"

#include <algorithm>

#include "common/fixed_point.h"

namespace vemo::ogg {

bool TimeIndex::add(int64_t time, const zoggd_pos& position) {
  next_time_ = saturating_add(time, interval);
  if (chunks_.empty() || chunks_.back()->count == chunks_.back()->entries.size()) {
    auto chunk = make_owned<zoggd_idx_chunk>();
    if (!chunk || !chunks_.push_back(std::move(chunk))) return false;
  }
  zoggd_idx_chunk& chunk = *chunks_.back();
  chunk.entries[chunk.count++] = {time, position};
  return true;
}

const IndexEntry* TimeIndex::find(int64_t time) const {
  const auto start_time = [](const Owned<zoggd_idx_chunk>& chunk) { return chunk->entries[0].time; };
  const auto* later_chunk = std::ranges::upper_bound(chunks_, time, {}, start_time);
  if (later_chunk == chunks_.begin()) return nullptr;
  const zoggd_idx_chunk& chunk = *later_chunk[-1];
  const IndexEntry* entries = chunk.entries.data();
  // With entries at 0, 3 and 6 s, a search for 5 s stops at 6 and steps back to 3.
  return std::ranges::upper_bound(entries, entries + chunk.count, time, {}, &IndexEntry::time) - 1;
}

}  // namespace vemo::ogg
