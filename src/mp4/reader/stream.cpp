/*
 * Builds a stream on its own copy of the track and its own file handle, then installs the read and
 * seek functions for a plain or a fragmented file. The file has to be opened first, because the
 * fragmented path asks for its size at once. A fragmented track can also be measured here, by
 * running a temporary stream through all its samples.
 */
#include "mp4/reader/stream.h"

namespace vemo::mp4 {
namespace {

// Both modes open for reading; the upper bits tell a caller's own file table what the handle is for.
constexpr int32_t open_for_samples = 2;
constexpr int32_t open_for_fragmented_video = 6;

bool zmp4fds_init(zmp4fds_ctx& stream, const zcmn_mfal& files, const zmp4fd_track& track) {
  const bool is_fragmented_video = track.is_fragmented && track.handler == handler::video;
  const int32_t mode = is_fragmented_video ? open_for_fragmented_video : open_for_samples;
  return stream.file.create(files, {.open_mode = mode}) == BufferedFile::Opened::ready &&
         stream.track.copy_from(track);
}

bool zmp4fds_open_mp4(zmp4fds_ctx& stream, const zcmn_mfal& files) {
  stream.read = zmp4fds_get_frm_mp4;
  stream.seek = zmp4fds_seek_mp4;
  return open_table_cursors(stream, files) && zmp4fds_start(stream);
}

bool zmp4fds_open_piff(zmp4fds_ctx& stream) {
  stream.read = zmp4fds_get_frm_piff;
  stream.seek = zmp4fds_seek_piff;
  stream.fragmented.file_size = stream.file.getsize();
  return zmp4fds_start_piff(stream);
}

}  // namespace

Owned<zmp4fds_ctx> open_stream(const zcmn_mfal& files, const zmp4fd_track& track, int& result) {
  Owned<zmp4fds_ctx> stream = make_owned<zmp4fds_ctx>();
  // Each step's failure code is stored before the step runs, so an early return already carries
  // the right one.
  result = ZMP4FD_NO_MEMORY;
  if (!stream) return nullptr;
  result = ZMP4FD_UNSUPPORTED;
  if (!zmp4fds_init(*stream, files, track)) return nullptr;
  if (!(track.is_fragmented ? zmp4fds_open_piff(*stream) : zmp4fds_open_mp4(*stream, files))) return nullptr;
  result = ZMP4FD_OK;
  return stream;
}

int64_t sum_fragments(const zcmn_mfal& files, const zmp4fd_track& track) {
  int result = ZMP4FD_OK;
  const Owned<zmp4fds_ctx> stream = open_stream(files, track, result);
  if (!stream) return 0;
  while (prepare_fragment_sample(*stream)) pass_fragment_sample(*stream);
  // After the last sample the decode time is the sum of all durations, still in the track's
  // timescale.
  return track.to_ticks(stream->fragmented.position.decode_time);
}

}  // namespace vemo::mp4
