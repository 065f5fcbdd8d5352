// Seeking in a fragmented track.

#include <algorithm>

#include "common/fixed_point.h"
#include "common/units.h"
#include "mp4/reader/seek.h"
#include "mp4/reader/stream.h"

namespace vemo::mp4 {
namespace {

int64_t current_time(const zmp4fds_ctx& stream) {
  return stream.track.to_ticks(stream.fragmented.position.decode_time);
}

// A time of the file, in the track's timescale, counted from the track's first sample.
uint64_t since_origin(const zmp4fds_ctx& stream, uint64_t time) {
  return std::max<int64_t>(static_cast<int64_t>(time - stream.fragmented.time_origin), 0);
}

// Gives the first sample of a fragment the time that the fragment states, if it does.
bool take_fragment_time(zmp4fds_ctx& stream) {
  FragmentPosition& at = stream.fragmented.position;
  const std::optional<uint64_t>& time = at.fragment.parts[0].decode_time;
  if (time) at.decode_time = since_origin(stream, *time);
  return time.has_value();
}

// Of the access points around the target, either of which may be missing, whether the one before it is meant.
bool takes_earlier(Direction direction, int64_t target, std::optional<int64_t> earlier,
                   std::optional<int64_t> later) {
  if (direction != Direction::nearest) return direction == Direction::previous;
  return !later || (earlier && wrap_sub(target, *earlier) < wrap_sub(*later, target));
}

// Audio needs no key frame, so it goes on to the sample that holds the target.
void advance_audio(zmp4fds_ctx& stream, int64_t target) {
  if (stream.track.handler != handler::sound) return;
  const FragmentPosition& at = stream.fragmented.position;
  while (prepare_fragment_sample(stream) && stream.track.to_ticks(at.decode_time + at.duration) <= target) {
    pass_fragment_sample(stream);
  }
}

// The index may be another track's, or count presentation times, so its entry can begin a little too late.
bool has_overshot(const zmp4fds_ctx& stream, int64_t target) {
  return stream.direction == Direction::previous && current_time(stream) > target;
}

// --- Random-access table ---

uint64_t decode_time_of(const zmp4fds_ctx& stream, const zmp4fd_tfra_entry& entry) {
  const zmp4fd_track& track = stream.track;
  return since_origin(
      stream, rescale(static_cast<int64_t>(entry.time), track.timescale, track.random_access.timescale));
}

bool zmp4fds_get_moof_for_seek(zmp4fds_ctx& stream, const zmp4fd_tfra_entry& entry) {
  if (!zmp4fds_get_moof(stream, entry.moof_offset)) return false;
  const bool has_own_time = take_fragment_time(stream);
  FragmentPosition& at = stream.fragmented.position;
  if (stream.track.random_access.track_id == stream.track.id) {
    while (zmp4fds_get_sample(stream) &&
           std::pair(at.run + 1, at.sample_in_run + 1) < std::pair(entry.trun_number, entry.sample_number)) {
      pass_fragment_sample(stream);
    }
  }
  if (!has_own_time) at.decode_time = decode_time_of(stream, entry);
  return true;
}

// --- Segment index ---

// Copies, since reading a fragment can make the index grow.
struct SegmentChoice {
  std::optional<zmp4fd_sidx_entry> before_earlier;
  std::optional<zmp4fd_sidx_entry> earlier;  // the last access point at or before the target
  std::optional<zmp4fd_sidx_entry> later;
};

std::optional<int64_t> start_of(const std::optional<zmp4fd_sidx_entry>& entry) {
  return entry ? std::optional(entry->start_time) : std::nullopt;
}

bool find_segments(const zmp4fds_ctx& stream, int64_t target, SegmentChoice& choice) {
  for (const zmp4fd_sidx_entry& entry : stream.track.segments.entries) {
    if (entry.offset > stream.fragmented.file_size) return false;
    if (!entry.is_access_point()) continue;
    if (entry.start_time > target) {
      choice.later = entry;
      break;
    }
    choice.before_earlier = std::exchange(choice.earlier, entry);
  }
  return true;
}

// Without an entry, it goes to the start of the track.
bool enter_segment(zmp4fds_ctx& stream, const std::optional<zmp4fd_sidx_entry>& entry) {
  if (!entry) return zmp4fds_start_piff(stream);
  if (!zmp4fds_get_moof(stream, entry->offset)) return false;
  if (take_fragment_time(stream)) return true;
  // Rounded to nearest, since the entry's time was truncated.
  const int64_t time = saturating_add(entry->start_time, ticks_per_second / 2 / stream.track.timescale);
  stream.fragmented.position.decode_time = rescale(time, stream.track.timescale, ticks_per_second);
  return true;
}

int64_t target_from_position(const zmp4fds_ctx& stream) {
  const int64_t time = std::max<int64_t>(current_time(stream), 0);
  if (stream.direction == Direction::next) return time;
  const int64_t duration = stream.track.to_ticks(stream.fragmented.position.duration);
  return std::max<int64_t>(time - duration - ticks_per_millisecond, 0);
}

}  // namespace

int zmp4fds_seek_piff(zmp4fds_ctx& stream, std::optional<int64_t> target, int64_t& actual) {
  const zmp4fd_track& track = stream.track;
  if (target == 0 && stream.direction == Direction::previous) {
    if (!zmp4fds_start_piff(stream)) return ZMP4FD_FAILED;
  } else {
    const int64_t time = target.value_or(target_from_position(stream));
    if (time > track.duration && stream.direction == Direction::next) return ZMP4FD_FAILED;
    if (time >= track.duration || !track.seek_strategy) return ZMP4FD_NOT_FOUND;
    FragmentPosition before = std::exchange(stream.fragmented.position, {});
    if (!track.seek_strategy(stream, time)) {
      stream.fragmented.position = std::move(before);
      return ZMP4FD_NOT_FOUND;
    }
  }
  actual = current_time(stream);
  return ZMP4FD_OK;
}

bool zmp4fds_seek_tfra(zmp4fds_ctx& stream, int64_t target) {
  const Buffer<zmp4fd_tfra_entry>& entries = stream.track.random_access.entries;
  const auto time_of = [&](size_t index) -> std::optional<int64_t> {
    if (index >= entries.size()) return std::nullopt;
    return stream.track.to_ticks(decode_time_of(stream, entries[index]));
  };
  size_t index = 0;
  while (time_of(index).value_or(target) < target) ++index;
  if (time_of(index) != target && index > 0 &&
      takes_earlier(stream.direction, target, time_of(index - 1), time_of(index))) {
    --index;
  }
  if (index == entries.size() || !zmp4fds_get_moof_for_seek(stream, entries[index])) return false;
  if (has_overshot(stream, target) && index > 0 && !zmp4fds_get_moof_for_seek(stream, entries[index - 1])) {
    return false;
  }
  advance_audio(stream, target);
  return true;
}

bool zmp4fds_seek_sidx(zmp4fds_ctx& stream, int64_t target) {
  const SegmentIndex& index = stream.track.segments;
  if (index.entries.empty()) return false;
  if (index.end_time() <= target) {
    const int64_t behind = saturating_add(index.entries.back().offset, index.entries.back().size);
    extend_segment_index(stream.file, stream.fragmented.file_size, behind, stream.track, target);
  }
  SegmentChoice choice;
  if (index.end_time() <= target || !find_segments(stream, target, choice)) return false;

  if (!takes_earlier(stream.direction, target, start_of(choice.earlier), start_of(choice.later))) {
    return choice.later && enter_segment(stream, choice.later);
  }
  if (!enter_segment(stream, choice.earlier)) return false;
  if (has_overshot(stream, target) && !enter_segment(stream, choice.before_earlier)) return false;
  advance_audio(stream, target);
  return true;
}

bool zmp4fds_seek_trun(zmp4fds_ctx&, int64_t) { return false; }

}  // namespace vemo::mp4
