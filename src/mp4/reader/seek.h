// Seeking: a dispatcher turns the caller's mode into a target and a direction for the track's strategy.
#pragma once

#include <cstdint>
#include <optional>

#include "mp4/reader/track.h"

namespace vemo::mp4 {

enum class Direction : uint8_t { next = 1, previous = 2, nearest = 3 };

// The arguments of zmp4fds_seek, checked: the target is present where the mode needs one, and lies between 0
// and the track's duration. The stream has its direction.
using SeekDispatcher = int(zmp4fds_ctx& stream, std::optional<int64_t> target, int64_t& actual);

// plain_seek.cpp
SeekDispatcher zmp4fds_seek_mp4;
SeekStrategy zmp4fds_seek_stss;    // by the sync-sample table
SeekStrategy zmp4fds_seek_nostss;  // by looking at the samples before the target

// fragmented_seek.cpp
SeekDispatcher zmp4fds_seek_piff;
SeekStrategy zmp4fds_seek_tfra;  // by the random-access table
SeekStrategy zmp4fds_seek_sidx;  // by the segment index
SeekStrategy zmp4fds_seek_trun;  // by the runs alone, which finds nothing; no track is given it

// Whether decoding can begin at any sample of this format.
bool has_only_key_samples(uint32_t format);

// Fills one entry for each sync sample of a plain track.
[[nodiscard]] bool list_key_frames(zmp4fds_ctx& stream, zmp4fds_idx_entry* entries);

}  // namespace vemo::mp4
