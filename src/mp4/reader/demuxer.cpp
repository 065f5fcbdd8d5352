// Turns what the walk has found into finished tracks and the file info.

#include "mp4/reader/demuxer.h"

#include <algorithm>

#include "mp4/reader/movie_walk.h"
#include "mp4/reader/seek.h"
#include "mp4/reader/stream.h"
#include "mp4/reader/stream_info.h"

namespace vemo::mp4 {
namespace {

// A track without an index of its own uses that of the first track that has one.
template <typename Index>
bool share_index(std::span<zmp4fd_track> tracks, Index zmp4fd_track::*index) {
  const auto has_index = [index](const zmp4fd_track& track) { return !(track.*index).entries.empty(); };
  const auto owner = std::find_if(tracks.begin(), tracks.end(), has_index);
  // It is no failure when no track has an index; false is kept for a copy that did not succeed.
  if (owner == tracks.end()) return true;
  return std::all_of(tracks.begin(), tracks.end(), [&](zmp4fd_track& track) {
    return has_index(track) || (track.*index).copy_from((*owner).*index);
  });
}

void prepare_for_fragments(const MovieWalk& movie, zmp4fd_track& track) {
  track.is_fragmented = movie.demuxer.is_fragmented();
  track.first_fragment = movie.first_fragment;
  for (const TrackExtends& extends : movie.track_extends) {
    // A track without an entry keeps the defaults it had, and of several entries with its id the
    // last one counts.
    if (extends.track_id == track.id) track.defaults = extends.defaults;
  }
}

// Has to run after share_index and prepare_for_fragments, whose results it reads. A fragmented
// track goes by its random-access entries if it has any, another one by its sync samples.
SeekStrategy* seek_strategy_for(const zmp4fd_track& track) {
  if (track.is_fragmented) return track.random_access.entries.empty() ? zmp4fds_seek_sidx : zmp4fds_seek_tfra;
  return track.sync_samples.empty() ? zmp4fds_seek_nostss : zmp4fds_seek_stss;
}

bool is_seekable_without_sync_table(uint32_t video_format) {
  return is_one_of(video_format, {"s263", "avc1", "vc-1", "hvc1", "dvc1", "m4s2", "h263", "h264", "H264",
                                  "s264", "avcC", "mp4v"}) ||
         has_only_key_samples(video_format);
}

// The file stops being seekable at a video track that is not; the tracks before it keep their flag.
void describe(zmp4fd_track& track, bool& is_seekable) {
  if (track.kind() == ZMP4FD_STREAM_TEXT) {
    track.info.text = build_text_info(track);
    // Text tracks get no seek strategy here and have no say in the flag.
    return;
  }
  if (track.kind() == ZCMN_STREAM_VIDEO) {
    track.info.video = build_video_info(track);
    if (track.sync_samples.empty()) is_seekable = is_seekable_without_sync_table(track.description.format);
  } else {
    track.info.audio = zmp4fd_build_aud_info(track);
  }
  // The flag is carried from track to track, so an audio track right behind an unseekable video
  // track is marked unseekable too.
  track.is_seekable = is_seekable;
  track.seek_strategy = seek_strategy_for(track);
}

template <typename Measure>
int64_t longest(const zmp4fd_ctx& demuxer, Measure measure) {
  int64_t duration = 0;
  for (const zmp4fd_track& track : demuxer.tracks) duration = std::max<int64_t>(duration, measure(track));
  return duration;
}

// The headers of a fragmented file are written before its length is known, so it may have to be measured.
int64_t file_duration(const MovieWalk& movie, int64_t longest_track) {
  const zmp4fd_ctx& demuxer = movie.demuxer;
  if (demuxer.is_fragmented() && movie.duration == 0 && movie.fragment_duration > 0)
    return movie.fragment_duration;
  if (longest_track > 0) return longest_track;
  // A file without fragments ends here, even with a duration of 0, because the ways below are for
  // fragmented files.
  if (movie.duration > 0 || !demuxer.is_fragmented()) return movie.duration;
  const int64_t indexed =
      longest(demuxer, [](const zmp4fd_track& track) { return track.segments.end_time(); });
  if (indexed > 0) return indexed;
  // The last resort, reached only when neither the stored durations nor the segment indexes give
  // more than 0.
  return longest(demuxer, [&](const zmp4fd_track& track) { return sum_fragments(demuxer.table, track); });
}

void add_layout_entry(zmp4fd_file_info& info, int32_t kind, uint64_t start, uint64_t size) {
  // A part with a start or size of 0 is left out, and once the list is full further parts are
  // dropped.
  if (start == 0 || size == 0 || info.layout_count == ZMP4FD_MAX_LAYOUT_ENTRIES) return;
  info.layout[info.layout_count++] = {kind, 0, start, size};
}

void list_contents(const MovieWalk& movie, zmp4fd_file_info& info) {
  const zmp4fd_ctx& demuxer = movie.demuxer;
  info.track_count = static_cast<int32_t>(demuxer.tracks.size());
  info.video_count = demuxer.count_tracks(ZCMN_STREAM_VIDEO);
  info.audio_count = demuxer.count_tracks(ZCMN_STREAM_AUDIO);
  info.text_count = demuxer.count_tracks(ZMP4FD_STREAM_TEXT);
  for (const zmp4fd_track& track : demuxer.tracks) {
    info.kinds[track.index] = track.kind();
    info.formats[track.index] = track.description.format;
    add_layout_entry(info, ZMP4FD_LAYOUT_SAMPLE_TABLES, track.tables.start, track.tables.size);
  }
  add_layout_entry(info, ZMP4FD_LAYOUT_MEDIA_DATA, movie.media_data_start, movie.media_data_size);
  // This pointer and the one to the tags lead into the demuxer, so they may be used only while it
  // lives.
  info.protection = demuxer.protection.present ? &demuxer.protection : nullptr;
  info.tags = demuxer.metadata.has_tags ? &demuxer.metadata.tags : nullptr;
  info.brand = demuxer.brand;
}

}  // namespace

int read_movie(zmp4fd_ctx& demuxer, zmp4fd_file_info& info) {
  BufferedFile file;
  const BufferedFile::Opened opened = file.create(demuxer.table, {});
  if (opened == BufferedFile::Opened::cannot_open) return ZMP4FD_IO_ERROR;
  if (opened == BufferedFile::Opened::no_memory) return ZMP4FD_NO_MEMORY;

  MovieWalk movie(demuxer, file.getsize());
  walk_movie(file, movie);
  // Only want of memory ends the call. After a walk that stopped early for another reason, the
  // work goes on with what it has found.
  if (movie.has_run_out_of_memory) return ZMP4FD_NO_MEMORY;
  zmp4fd_get_tags(demuxer.metadata);
  // Comes before the loop below, as the choice of a seek strategy looks at random_access.
  if (!share_index(demuxer.tracks.span(), &zmp4fd_track::segments) ||
      !share_index(demuxer.tracks.span(), &zmp4fd_track::random_access)) {
    return ZMP4FD_NO_MEMORY;
  }

  // Taken before the loop fills in missing durations. With tracks of 100 and 0 and a movie of 500
  // this gives 100; afterwards it would give 500.
  const int64_t longest_track = longest(demuxer, [](const zmp4fd_track& track) { return track.duration; });
  bool is_seekable = true;
  for (zmp4fd_track& track : demuxer.tracks) {
    if (track.duration == 0) track.duration = movie.duration;
    prepare_for_fragments(movie, track);
    describe(track, is_seekable);
  }

  // Written only when no error return is left, so after a failure the caller's info is untouched.
  info = {};
  info.seekable = is_seekable;
  info.duration = file_duration(movie, longest_track);
  // Each track ends up with the duration of the whole file, whatever its own was; seek targets are
  // held to the track's duration.
  for (zmp4fd_track& track : demuxer.tracks) track.duration = info.duration;
  list_contents(movie, info);
  return ZMP4FD_OK;
}

}  // namespace vemo::mp4
