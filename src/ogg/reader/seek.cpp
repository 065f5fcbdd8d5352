#include "ogg/reader/seek.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/fixed_point.h"

namespace vemo::ogg {
namespace {

// How far before its target a jump aims first, and by how much it retreats at least after each miss.
constexpr int64_t first_lead = 5 * ticks_per_second;
constexpr int64_t least_retreat = 2 * ticks_per_second;

// Passes one packet.
int probe_packet(zoggd_strm& stream, bool& is_key) {
  std::array<uint8_t, full_segment> head;
  PacketInfo packet;
  const int result = stream.handler.get_frm(stream, head, packet);
  is_key = packet.is_key;
  return result == ZOGGD_TOO_LONG ? ZOGGD_OK : result;
}

// Reads up to and including the first packet whose page time is not before `target`, and goes back to the
// last key packet among them. `reached` is where that packet's audio starts.
int zoggds_seek_scan(zoggd_strm& stream, int64_t target, int64_t& reached) {
  std::optional<zoggd_pos> last_key;
  do {
    if (stream.pages->is_stopped()) return ZOGGD_NOT_FOUND;
    const zoggd_pos position = zoggd_get_pos(*stream.pages);
    reached = zoggd_get_cur_time(stream);  // of the page, until a packet is chosen
    bool is_key = false;
    if (probe_packet(stream, is_key) != ZOGGD_OK) break;
    if (is_key) last_key = position;
  } while (reached < target);

  if (!last_key) return ZOGGD_NOT_FOUND;
  zoggd_set_pos(*stream.pages, *last_key);
  reached = zoggd_get_start_time(stream);
  return ZOGGD_OK;
}

int scan_from(zoggd_strm& stream, const IndexEntry& entry, int64_t target, int64_t& reached) {
  zoggd_set_pos(*stream.pages, entry.position);
  return zoggds_seek_scan(stream, target, reached);
}

// Scans from the first page after `offset`, unless that is already too late. The pages from `limit` on have
// been tried.
bool try_from(zoggd_strm& stream, int64_t offset, int64_t limit, int64_t target, int64_t& reached) {
  return zoggd_set_fpos(*stream.pages, offset, limit) == ZOGGD_OK && zoggd_get_cur_time(stream) <= target &&
         zoggds_seek_scan(stream, target, reached) == ZOGGD_OK;
}

// The bytes that `time` takes when `whole_time` takes `whole_bytes`.
int64_t estimate_bytes(int64_t time, int64_t whole_bytes, int64_t whole_time) {
  return truncate_to<int64_t>(static_cast<float>(time) * static_cast<float>(whole_bytes) /
                              static_cast<float>(whole_time));
}

int seek_within_index(zoggd_strm& stream, int64_t target, int64_t& reached) {
  if (const IndexEntry* entry = stream.index.find(target)) return scan_from(stream, *entry, target, reached);
  reached = 0;
  return zoggd_set_pos(*stream.pages, stream.index.first().position);
}

// Interpolates between the last entry and the end of the file.
int seek_beyond_index(zoggd_strm& stream, int64_t target, int64_t& reached) {
  const IndexEntry& last = stream.index.last();
  const int64_t bytes_left = stream.data_end - last.position.offset;
  const int64_t distance = saturating_sub(target, last.time);

  // The retreat grows, so that the tries are few whatever duration the file claims.
  int64_t limit = INT64_MAX;
  for (int64_t lead = first_lead; lead < distance;
       lead = saturating_add(lead, std::max(least_retreat, lead / 4))) {
    if (stream.pages->is_stopped()) return ZOGGD_NOT_FOUND;
    const int64_t ahead = estimate_bytes(distance - lead, bytes_left, stream.duration - last.time);
    const int64_t offset = saturating_add(last.position.offset, ahead);
    if (try_from(stream, offset, limit, target, reached)) return ZOGGD_OK;
    limit = offset;
  }
  return scan_from(stream, last, target, reached);
}

}  // namespace

int seek_to_time(zoggd_strm& stream, int64_t& target, int64_t& reached) {
  stream.index_suspended = target >= stream.index.next_time();
  if (!stream.index_suspended) return seek_within_index(stream, target, reached);
  target = std::min(target, stream.duration);
  return seek_beyond_index(stream, target, reached);
}

int seek_to_next_key(zoggd_strm& stream, int64_t& reached) {
  zoggd_skip_packet(*stream.pages);
  while (!stream.pages->is_stopped()) {
    const zoggd_pos position = zoggd_get_pos(*stream.pages);
    const int64_t time = zoggd_get_start_time(stream);
    bool is_key = false;
    if (const int result = probe_packet(stream, is_key); result != ZOGGD_OK) return result;
    if (is_key) {
      reached = time;
      return zoggd_set_pos(*stream.pages, position);
    }
  }
  return ZOGGD_NOT_FOUND;
}

int seek_to_previous_key(zoggd_strm& stream, int64_t& reached) {
  const int64_t target = saturating_sub(zoggd_get_cur_time(stream), 1);
  if (stream.duration > 0) {
    const int64_t here = zoggd_get_fpos(*stream.pages);
    const int64_t step = estimate_bytes(first_lead, stream.data_end, stream.duration);
    int64_t limit = INT64_MAX;
    for (int64_t back = std::max<int64_t>(step, 1); back < here; back = saturating_add(back, back)) {
      if (stream.pages->is_stopped()) return ZOGGD_NOT_FOUND;
      if (try_from(stream, here - back, limit, target, reached)) return ZOGGD_OK;
      limit = here - back;
    }
  }
  scan_from(stream, stream.index.first(), target, reached);
  return ZOGGD_OK;
}

}  // namespace vemo::ogg
