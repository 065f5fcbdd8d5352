// The walk by which a demuxer is created: its state, and the handlers of its boxes.
#pragma once

#include <cstdint>
#include <optional>

#include "mp4/reader/box_walk.h"
#include "mp4/reader/demuxer.h"

namespace vemo::mp4 {

struct TrackExtends {
  uint32_t track_id = 0;
  SampleDefaults defaults;
};

// What is needed only until the demuxer is complete.
struct MovieWalk {
  MovieWalk(zmp4fd_ctx& new_demuxer, int64_t size) : demuxer(new_demuxer), file_size(size) {}

  bool goes_on_at(int64_t position);

  zmp4fd_ctx& demuxer;
  int64_t file_size;

  bool is_quicktime = false;
  bool is_stereoscopic = false;
  uint32_t timescale = 0;
  int64_t duration = 0;
  int64_t fragment_duration = 0;

  Owned<zmp4fd_track> track;  // staged: the last `trak`, until the next one or the end of the walk
  int64_t track_end = 0;
  Vector<TrackExtends> track_extends;

  bool has_run_out_of_memory = false;  // a track could not be kept, so create must fail
  bool has_seen_movie = false;
  bool has_seen_media_data = false;
  bool has_movie_user_data = false;
  int64_t media_data_start = 0;
  int64_t media_data_size = 0;
  int64_t first_fragment = 0;
};

// Walks the file and appends its usable tracks to the demuxer.
void walk_movie(BufferedFile& file, MovieWalk& movie);

// Whether the demuxer has room for a track with this handler.
bool zmp4fd_sh_can_append(const zmp4fd_ctx& demuxer, uint32_t handler_type);
// Appends the staged track, if it is usable and there is room; otherwise drops it. A track that is dropped
// for want of memory marks the walk.
void zmp4fd_sh_commit(MovieWalk& movie);

// Unless it says otherwise, the handler of a box that belongs in a track does nothing when none is staged.
using MovieHandler = zmp4fd_box_handler<MovieWalk>;

// movie_boxes.cpp
MovieHandler on_ftyp, on_moov, on_mvhd, on_mehd, on_trex, on_mdat, on_moof, on_udta, on_meta, on_uuid;
MovieHandler on_sidx, on_tfra;

// track_boxes.cpp
MovieHandler on_trak, on_tkhd, on_mdhd, on_hdlr, on_stbl, on_stts, on_stsc, on_stsz, on_chunk_offsets,
    on_stss;

// sample_entries.cpp
MovieHandler on_stsd, on_visual_entry, on_audio_entry, on_evrc, on_tx3g, on_frma, on_tenc, on_svmi;

// decoder_config.cpp. All but on_dvc1 fail when no track is staged.
MovieHandler on_esds, on_avcc, on_hvcc, on_zmhc, on_ac3_config, on_dvc1, on_wfex;

// The duration field of a header box in ticks; 0 when it says "unknown".
int64_t read_duration(const Box& box, ByteReader& fields, uint32_t timescale);

}  // namespace vemo::mp4
