#include "asf/seek.h"

#include <algorithm>
#include <optional>

#include "asf/index.h"

namespace vemo::asf {
namespace {

constexpr int max_probes = 10;

int64_t round_up_to_second(int64_t time) {
  return saturating_add(time, (ticks_per_second - time % ticks_per_second) % ticks_per_second);
}

}  // namespace

Seek::Seek(Stream& stream, Entries entries, int64_t& reached)
    : stream_(stream),
      file_(stream.file()),
      index_(file_.slots[file_.index_owner].index),
      current_(entries),
      reached_(reached) {}

int Seek::run(int32_t mode, const int64_t* target) {
  switch (mode) {
    case ZWMF_SEEK_TIME:
    case ZWMF_SEEK_CLOSEST_KEY: return target ? to_time(mode, *target) : ZWMF_BAD_ARGUMENT;
    case ZWMF_SEEK_NEXT_KEY: return to_next_key(target);
    case ZWMF_SEEK_PREVIOUS_KEY: return to_previous_key();
    default: return ZWMF_FAILED;
  }
}

int Seek::to_time(int32_t mode, int64_t target) {
  // A broadcast file has no duration to be beyond.
  const int64_t duration = file_.properties.duration();
  if (duration > 0 && target > duration) return past_end();
  if (target <= 0) return rewind();
  if (!file_.has_index) return zwmfd_seek_crawl(target);
  if (file_.is_lone_audio()) return key_from(estimate_position(target));

  const int64_t index_time = stream_.description().is_video() ? round_up_to_second(target) : target;
  const ptrdiff_t entry = zwmfd_index_search_timestamp(index_, index_time);
  if (entry < 0) return ZWMF_FAILED;
  return mode == ZWMF_SEEK_TIME ? at_or_before(entry, target) : closest(entry, target);
}

int Seek::rewind() {
  int64_t send_time = 0;
  if (stream_.zwmfd_crawl_get_ts(file_.packets.begin, send_time) < 0) return ZWMF_FAILED;
  reached_ = send_time > file_.properties.preroll ? send_time : 0;
  current_.own = 0;
  stream_.move_to(file_.packets.begin);
  return ZWMF_OK;
}

// No object starts after the duration, so there is nothing to stand on; the stream ends.
int Seek::past_end() {
  reached_ = file_.properties.duration();
  stream_.move_to(file_.packets.end);
  return ZWMF_END;
}

int Seek::key_from(int64_t position) {
  stream_.move_to(position);
  return stream_.zwmfds_find_key_payload(reached_);
}

// --- With an index ---

int Seek::key_from_entry(ptrdiff_t entry) {
  current_.own = entry;
  return key_from(index_[entry].offset);
}

int Seek::at_or_before(ptrdiff_t entry, int64_t target) {
  for (int probe = 0; probe < max_probes; ++probe, --entry) {
    const int result = key_from_entry(entry);
    if (result != ZWMF_OK || reached_ <= target || entry == 0) return result;
  }
  return ZWMF_NO_INDEX;
}

int Seek::closest(ptrdiff_t entry, int64_t target) {
  struct Key {
    ptrdiff_t entry;
    int64_t distance;
  };
  std::optional<Key> before;
  std::optional<Key> after;
  for (int probe = 0; probe < max_probes && entry >= 0 && entry < std::ssize(index_); ++probe) {
    const int result = key_from_entry(entry);
    if (result == ZWMF_END) break;
    if (result != ZWMF_OK || reached_ == target) return result;
    if (reached_ < target) {
      before = {entry++, target - reached_};
    } else {
      after = {entry--, reached_ - target};
    }
    if (before && after) break;
  }
  if (after && (!before || after->distance < before->distance)) return key_from_entry(after->entry);
  return before ? key_from_entry(before->entry) : ZWMF_NO_INDEX;
}

int Seek::to_next_key(const int64_t* target) {
  if (!file_.has_index) return target ? zwmfd_seek_crawl_next(*target) : ZWMF_BAD_ARGUMENT;
  if (!target) return step(current_.own, +1, current_.own);
  const ptrdiff_t entry = zwmfd_index_search_timestamp(index_, *target);
  return entry < 0 ? ZWMF_FAILED : step(entry, +1, current_.owners);
}

int Seek::to_previous_key() {
  if (!file_.has_index || stream_.description().index.empty()) return ZWMF_NO_INDEX;
  return step(current_.own, -1, current_.own);
}

// Goes to the nearest entry in that direction that names another packet, and makes it `current`.
int Seek::step(ptrdiff_t from, int direction, ptrdiff_t& current) {
  for (ptrdiff_t entry = from; entry >= 0 && entry < std::ssize(index_); entry += direction) {
    if (index_[entry].packet == index_[from].packet) continue;
    current = entry;
    return key_from(index_[entry].offset);
  }
  return ZWMF_END;
}

// --- Without ---

int64_t Seek::estimate_position(int64_t target) const {
  const int64_t time = std::max<int64_t>(target, 0);
  return file_.packet_offset(rescale(time, file_.packets.count, file_.properties.duration()));
}

// From the estimate, forwards to the first packet sent at or after `target`, or backwards to the last one
// sent before it, which may be one before the first packet.
int Seek::crawl_to_send_time(int64_t target, int64_t& position) {
  position = estimate_position(target);
  int64_t time = 0;
  int result = stream_.zwmfd_crawl_get_ts(position, time);
  const bool is_early = time < target;
  const int64_t stride = (is_early ? 1 : -1) * int64_t{file_.properties.packet_size};
  while (result == ZWMF_OK && (time < target) == is_early && position >= file_.packets.begin) {
    position += stride;
    result = stream_.zwmfd_crawl_get_ts(position, time);
  }
  return result;
}

int Seek::zwmfd_seek_crawl(int64_t target) {
  int64_t position = 0;
  if (const int result = crawl_to_send_time(target, position); result != ZWMF_OK) return result;
  for (uint32_t object_starts = 0; position >= file_.packets.begin;
       position -= file_.properties.packet_size) {
    bool found = false;
    const int result = stream_.zwmfd_crawl_fwd_keyfrm(position, object_starts, found);
    if (result != ZWMF_OK) return result;
    if (found) return key_from(position);
  }
  reached_ = 0;
  stream_.move_to(file_.packets.begin);
  return ZWMF_OK;
}

int Seek::zwmfd_seek_crawl_next(int64_t target) {
  int64_t position = 0;
  if (const int result = crawl_to_send_time(target, position); result != ZWMF_OK) return result;
  position = std::max(position, file_.packets.begin);
  for (uint32_t object_starts = 0;; position += file_.properties.packet_size) {
    bool found = false;
    const int result = stream_.zwmfd_crawl_fwd_keyfrm(position, object_starts, found);
    if (result != ZWMF_OK) return result;
    if (found) return key_from(position);
  }
}

}  // namespace vemo::asf
