// The stream handle: one track, read through file handles of its own.
#pragma once

#include <cstdint>

#include "common/buffered_file.h"
#include "common/handle.h"
#include "mp4/reader/fragmented_track.h"
#include "mp4/reader/plain_track.h"
#include "mp4/reader/seek.h"
#include "mp4/reader/track.h"

struct zmp4fds_ctx : vemo::Handle<vemo::magic_word("MP4S")> {
  vemo::mp4::zmp4fd_track track;
  vemo::BufferedFile file;

  // A stream uses one of the two states, through the strategies that its open function has installed.
  vemo::mp4::PlainState plain;
  vemo::mp4::FragmentState fragmented;
  int (*read)(zmp4fds_ctx& stream, const vemo::mp4::SampleRequest& request) = nullptr;
  vemo::mp4::SeekDispatcher* seek = nullptr;
  vemo::mp4::Direction direction = vemo::mp4::Direction::previous;
};

namespace vemo::mp4 {

// Returns a stream at the track's first sample, or null with a ZMP4FD_ code.
Owned<zmp4fds_ctx> open_stream(const zcmn_mfal& files, const zmp4fd_track& track, int& result);

// The duration of all samples of a fragmented track, in ticks; 0 when it cannot be read.
int64_t sum_fragments(const zcmn_mfal& files, const zmp4fd_track& track);

}  // namespace vemo::mp4
