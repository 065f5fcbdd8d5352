// Seeking in a track with sample tables.

#include <algorithm>
#include <array>

#include "common/fixed_point.h"
#include "mp4/reader/seek.h"
#include "mp4/reader/stream.h"

namespace vemo::mp4 {
namespace {

constexpr uint32_t max_samples_tested = 256;
constexpr uint32_t max_bytes_tested = 128;

void move_to_end(zmp4fds_ctx& stream) {
  stream.plain.position.sample = stream.track.tables.stsz.count;
  stream.plain.position.is_prepared = false;
}

// The time is kept when it is already the sample's.
bool move_to_sample(zmp4fds_ctx& stream, uint32_t sample) {
  return (sample == stream.plain.position.sample || zmp4fds_sample_to_time(stream, sample)) &&
         zmp4fds_seek_core(stream, sample);
}

// The first sync sample after the current sample, or the end of the table.
const uint32_t* next_sync_sample(const zmp4fds_ctx& stream) {
  const Buffer<uint32_t>& table = stream.track.sync_samples;
  return std::upper_bound(table.begin(), table.end(), stream.plain.position.sample);
}

std::optional<uint32_t> nearer_sample(zmp4fds_ctx& stream, uint32_t before, uint32_t after, int64_t target) {
  TimeRunStart from;
  const std::optional<int64_t> time_before = zmp4fds_stts_gettime(stream, before, from);
  const std::optional<int64_t> time_after = zmp4fds_stts_gettime(stream, after, from);
  if (!time_before || !time_after) return std::nullopt;
  return wrap_sub(*time_after, target) < wrap_sub(target, *time_before) ? after : before;
}

// The key frame after or before the current sample. Going back stops short of the first.
std::optional<uint32_t> neighbouring_key_frame(const zmp4fds_ctx& stream) {
  const Buffer<uint32_t>& table = stream.track.sync_samples;
  const uint32_t current = stream.plain.position.sample;
  const uint32_t* next = next_sync_sample(stream);
  if (stream.direction == Direction::next) {
    if (next == table.end() || *next >= stream.track.tables.stsz.count) return std::nullopt;
    return *next;
  }
  if (next - table.begin() < 2) return std::nullopt;
  return next[-1] == current ? next[-2] : next[-1];
}

bool zmp4fds_seek_keyfrm(zmp4fds_ctx& stream) {
  const std::optional<uint32_t> sample = neighbouring_key_frame(stream);
  if (!sample) return false;
  if (move_to_sample(stream, *sample)) return true;
  move_to_end(stream);
  return false;
}

zcmn_mt key_test_type(uint32_t format) {
  if (is_one_of(format, {"h264", "H264", "s264", "avc1", "avcC"})) return ZCMN_MT_H264;
  if (is_one_of(format, {"mp4v", "m4s2"})) return ZCMN_MT_MPEG4;
  return is_one_of(format, {"h263", "s263"}) ? ZCMN_MT_H263 : ZCMN_MT_VIDEO_UNKNOWN;
}

// Nothing when the sample cannot be read.
std::optional<bool> is_key_sample(zmp4fds_ctx& stream, uint32_t sample) {
  const SampleDescription& description = stream.track.description;
  if (has_only_key_samples(description.format)) return true;
  if (!zmp4fds_seek_core(stream, sample)) return std::nullopt;
  const SampleExtent extent = stream.plain.position.extent;
  std::array<uint8_t, max_bytes_tested> room;
  const std::span<uint8_t> head = std::span(room).first(std::min(extent.size, max_bytes_tested));
  if (!zmp4fds_sample_key_data(stream.file, extent, description.nal_length_size, head)) return std::nullopt;
  return zcmn_is_vkeyfrm(key_test_type(description.format), head.data(), static_cast<int32_t>(head.size())) !=
         0;
}

// Looks back from `wanted`. A forward seek does not go behind the sample at which it began, but settles for
// the one after that; any other settles for the first sample.
std::optional<uint32_t> scan_for_key_sample(zmp4fds_ctx& stream, uint32_t origin, uint32_t wanted) {
  const bool is_forward = origin < wanted;
  for (uint32_t sample = wanted; sample > (is_forward ? origin : 0); --sample) {
    if (wanted - sample == max_samples_tested) return std::nullopt;
    const std::optional<bool> is_key = is_key_sample(stream, sample);
    if (!is_key) break;
    if (*is_key) return sample;
  }
  return is_forward ? origin + 1 : 0;
}

}  // namespace

bool has_only_key_samples(uint32_t format) {
  return is_one_of(format, {ZCMN_FORMAT_AAC, ZCMN_FORMAT_MP3, "mp4a", "samr", "sawb", "sqcp"});
}

int zmp4fds_seek_mp4(zmp4fds_ctx& stream, std::optional<int64_t> target, int64_t& actual) {
  if (!target) {
    if (!zmp4fds_seek_keyfrm(stream)) return ZMP4FD_END;
  } else if (*target == 0 && stream.direction == Direction::previous) {
    if (!zmp4fds_start(stream)) return ZMP4FD_FAILED;
  } else if (!stream.track.seek_strategy) {
    return ZMP4FD_NOT_FOUND;
  } else if (*target == stream.track.duration || !stream.track.seek_strategy(stream, *target)) {
    move_to_end(stream);
    return ZMP4FD_NOT_FOUND;
  }
  actual = stream.plain.position.time;
  return ZMP4FD_OK;
}

bool zmp4fds_seek_stss(zmp4fds_ctx& stream, int64_t target) {
  if (!zmp4fds_time_to_sample(stream, target)) return false;
  const Buffer<uint32_t>& table = stream.track.sync_samples;
  const uint32_t* next = next_sync_sample(stream);
  if (next == table.begin()) return false;
  const bool has_next = next != table.end();
  if (stream.direction == Direction::next) return has_next && move_to_sample(stream, *next);
  if (stream.direction == Direction::previous || !has_next) return move_to_sample(stream, next[-1]);
  const std::optional<uint32_t> sample = nearer_sample(stream, next[-1], *next, target);
  return sample && move_to_sample(stream, *sample);
}

bool zmp4fds_seek_nostss(zmp4fds_ctx& stream, int64_t target) {
  const uint32_t origin = stream.plain.position.sample;
  if (!stream.track.is_seekable || !zmp4fds_time_to_sample(stream, target)) return false;
  const std::optional<uint32_t> sample = scan_for_key_sample(stream, origin, stream.plain.position.sample);
  return sample && move_to_sample(stream, *sample);
}

bool list_key_frames(zmp4fds_ctx& stream, zmp4fds_idx_entry* entries) {
  TimeRunStart from;
  for (const uint32_t sample : stream.track.sync_samples) {
    const std::optional<int64_t> time = zmp4fds_stts_gettime(stream, sample, from);
    if (!time) return false;
    entries->sample = sample;
    entries->time = *time;
    ++entries;
  }
  return true;
}

}  // namespace vemo::mp4
