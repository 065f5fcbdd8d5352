// The entry points of vemo/mp4.h.

#include <algorithm>
#include <cstring>

#include "mp4/reader/demuxer.h"
#include "mp4/reader/stream.h"
#include "vemo/mp4.h"

namespace vemo::mp4 {
namespace {

// A bad handle and an unknown index both come out as null, which the functions below answer with
// ZMP4FD_FAILED.
const zmp4fd_track* track_of(const zmp4fd_ctx* demuxer, int32_t index) {
  return is_valid(demuxer) ? demuxer->find_track(index) : nullptr;
}

const zmp4fd_track* track_of(const zmp4fds_ctx* stream) {
  return is_valid(stream) ? &stream->track : nullptr;
}

// The copy starts at the front of track->info whatever the track's kind, so the caller has to ask
// for the info that matches the kind.
template <typename Info>
int copy_info(const zmp4fd_track* track, Info* info) {
  static_assert(sizeof(Info) <= sizeof track->info);
  if (!track || !info) return ZMP4FD_FAILED;
  std::memcpy(info, &track->info, sizeof(Info));
  return ZMP4FD_OK;
}

int copy_format(const zmp4fd_track* track, uint8_t* buffer, uint32_t* length) {
  if (!track || !length) return ZMP4FD_FAILED;
  *length = zmp4fd_copy_dec_config(*track, buffer);
  return ZMP4FD_OK;
}

// Reports the size of the key-frame table, and checks the caller's room for it.
int measure_key_frames(const zmp4fd_track* track, const zmp4fds_idx_entry* entries, int32_t size,
                       int32_t* needed, uint32_t* count) {
  if (!track) return ZMP4FD_FAILED;
  // Multiplied in 64 bits, so that a huge table fails the INT32_MAX test instead of wrapping into
  // a small size.
  const int64_t bytes = int64_t{sizeof *entries} * std::ssize(track->sync_samples);
  if (track->handler != handler::video || bytes == 0 || bytes > INT32_MAX) return ZMP4FD_UNSUPPORTED;
  // Stored before the room is compared, so a caller told ZMP4FD_TOO_SMALL also learns how much is
  // needed. Without `entries` the call only asks for the size, and succeeds.
  store(needed, bytes);
  store(count, track->sync_samples.size());
  return entries && size < bytes ? ZMP4FD_TOO_SMALL : ZMP4FD_OK;
}

int check_seek(const zmp4fd_track& track, const int64_t* target, int32_t mode) {
  switch (mode) {
    case ZMP4FDS_SEEK_TIME: return target ? ZMP4FD_OK : ZMP4FD_FAILED;
    // Only this mode refuses a target past the end; for the others zmp4fds_seek pulls it back to
    // the duration. The next and previous modes also do without a target.
    case ZMP4FDS_SEEK_NEXT_KEY: return target && *target > track.duration ? ZMP4FD_FAILED : ZMP4FD_OK;
    case ZMP4FDS_SEEK_PREVIOUS_KEY: return ZMP4FD_OK;
    case ZMP4FDS_SEEK_NEAREST_KEY:
      if (!target) return ZMP4FD_FAILED;
      return track.sync_samples.empty() ? ZMP4FD_UNSUPPORTED : ZMP4FD_OK;
    default: return ZMP4FD_FAILED;
  }
}

// ZMP4FDS_SEEK_TIME shares Direction::previous with the previous-key mode. Unknown modes would
// too, but check_seek has turned them away.
Direction direction_of(int32_t mode) {
  if (mode == ZMP4FDS_SEEK_NEXT_KEY) return Direction::next;
  return mode == ZMP4FDS_SEEK_NEAREST_KEY ? Direction::nearest : Direction::previous;
}

}  // namespace
}  // namespace vemo::mp4

using namespace vemo;
using namespace vemo::mp4;

zmp4fd_ctx* zmp4fd_create(const zcmn_mfal* table, uint32_t, zmp4fd_file_info* info, int32_t* error) {
  if (!table || !info) return finish_create(Owned<zmp4fd_ctx>(), ZMP4FD_FAILED, error);
  Owned<zmp4fd_ctx> demuxer = make_owned<zmp4fd_ctx>();
  // The demuxer keeps its own copy of the table for the streams opened later, so the caller's
  // struct need not stay.
  if (demuxer) demuxer->table = *table;
  const int result = demuxer ? read_movie(*demuxer, *info) : ZMP4FD_NO_MEMORY;
  return finish_create(std::move(demuxer), result, error);
}

void zmp4fd_delete(zmp4fd_ctx* demuxer) { delete_handle(demuxer); }

int zmp4fd_get_info_aud(zmp4fd_ctx* demuxer, int32_t track, zmp4fds_aud_info* info) {
  return copy_info(track_of(demuxer, track), info);
}

int zmp4fd_get_info_vid(zmp4fd_ctx* demuxer, int32_t track, zmp4fds_vid_info* info) {
  return copy_info(track_of(demuxer, track), info);
}

int zmp4fd_get_info_txt(zmp4fd_ctx* demuxer, int32_t track, zmp4fds_txt_info* info) {
  return copy_info(track_of(demuxer, track), info);
}

int zmp4fd_get_format(zmp4fd_ctx* demuxer, int32_t track, uint8_t* buffer, uint32_t* length) {
  return copy_format(track_of(demuxer, track), buffer, length);
}

int zmp4fd_get_idx_table(zmp4fd_ctx* demuxer, int32_t track, zmp4fds_idx_entry* entries, int32_t size,
                         int32_t* needed, uint32_t* count) {
  // ZMP4FD_OK also means that the handle and the index were found good, so the track can be
  // indexed below without another check.
  int result = measure_key_frames(track_of(demuxer, track), entries, size, needed, count);
  if (result != ZMP4FD_OK || !entries) return result;
  // The listing needs a stream, so this call owns a temporary one, which goes when it returns.
  const Owned<zmp4fds_ctx> stream = open_stream(demuxer->table, demuxer->tracks[track], result);
  return stream ? zmp4fds_get_idx_table(stream.get(), entries, size, needed, count) : result;
}

int zmp4fd_get_udta(zmp4fd_ctx* demuxer, uint8_t* buffer, int32_t* length) {
  if (!is_valid(demuxer)) return ZMP4FD_FAILED;
  const Bytes payload = demuxer->metadata.user_data;
  // The length comes out even without a buffer. As the buffer's size is not passed in, a caller
  // asks first with null and then brings that much room.
  store(length, payload.size());
  if (buffer) std::copy(payload.begin(), payload.end(), buffer);
  return ZMP4FD_OK;
}

int zmp4fd_is_zmrd(zmp4fd_ctx* demuxer, uint32_t* flag) {
  if (!is_valid(demuxer)) return ZMP4FD_FAILED;
  store(flag, demuxer->metadata.has_recording_mark);
  return ZMP4FD_OK;
}

int zmp4fd_get_info_xtag(zmp4fd_ctx* demuxer, uint32_t words[4]) {
  if (!is_valid(demuxer) || !words) return ZMP4FD_FAILED;
  const MakerTags& tags = demuxer->metadata.maker_tags;
  words[0] = tags.zwtr;
  words[1] = tags.zaut;
  store_le(&words[2], tags.zcid);
  return ZMP4FD_OK;
}

zmp4fds_ctx* zmp4fds_open(zmp4fd_ctx* demuxer, int32_t track, int32_t* error) {
  if (!is_valid(demuxer)) return nullptr;
  // This is what an index without a track reports.
  int result = ZMP4FD_UNSUPPORTED;
  Owned<zmp4fds_ctx> stream;
  if (const zmp4fd_track* found = demuxer->find_track(track))
    stream = open_stream(demuxer->table, *found, result);
  return finish_create(std::move(stream), result, error);
}

void zmp4fds_close(zmp4fds_ctx* stream) { delete_handle(stream); }

int zmp4fds_get_info_aud(zmp4fds_ctx* stream, zmp4fds_aud_info* info) {
  return copy_info(track_of(stream), info);
}
int zmp4fds_get_info_vid(zmp4fds_ctx* stream, zmp4fds_vid_info* info) {
  return copy_info(track_of(stream), info);
}
int zmp4fds_get_info_txt(zmp4fds_ctx* stream, zmp4fds_txt_info* info) {
  return copy_info(track_of(stream), info);
}

int zmp4fds_get_format(zmp4fds_ctx* stream, uint8_t* buffer, uint32_t* length) {
  return copy_format(track_of(stream), buffer, length);
}

int zmp4fds_get_idx_table(zmp4fds_ctx* stream, zmp4fds_idx_entry* entries, int32_t size, int32_t* needed,
                          uint32_t* count) {
  const int result = measure_key_frames(track_of(stream), entries, size, needed, count);
  if (result != ZMP4FD_OK || !entries) return result;
  // The measuring above has made sure that `entries` has room for each key frame.
  return list_key_frames(*stream, entries) ? ZMP4FD_OK : ZMP4FD_FAILED;
}

int zmp4fds_get_frm(zmp4fds_ctx* stream, uint8_t* buffer, uint32_t size, uint32_t* length, int64_t* start,
                    int64_t* end) {
  return is_valid(stream) ? stream->read(*stream, {buffer, size, length, start, end}) : ZMP4FD_FAILED;
}

int zmp4fds_seek(zmp4fds_ctx* stream, const int64_t* target, int64_t* actual, int32_t mode) {
  if (!is_valid(stream)) return ZMP4FD_FAILED;
  // Nothing in the stream has changed up to here, so a refused seek leaves it as it was.
  if (const int result = check_seek(stream->track, target, mode); result != ZMP4FD_OK) return result;
  // The seek function gets only the stream and a time, so the direction has to be in place before
  // the call.
  stream->direction = direction_of(mode);
  std::optional<int64_t> time;
  // With a duration of 5000, a target of 9000 becomes 5000 and one of -20 becomes 0. Without a
  // target `time` stays empty, which is not the same as a seek to 0.
  if (target) time = std::clamp<int64_t>(*target, 0, stream->track.duration);
  int64_t reached = 0;
  const int result = stream->seek(*stream, time, reached);
  if (result == ZMP4FD_OK) store(actual, reached);
  return result;
}
