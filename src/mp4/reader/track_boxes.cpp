// The handlers of a track's headers and sample tables.

#include <algorithm>

#include "mp4/reader/movie_walk.h"

namespace vemo::mp4 {
namespace {

// The width of both times depends on the box's version, so they are read and dropped rather than
// skipped by a fixed count.
void skip_creation_and_modification(const Box& box, ByteReader& fields) {
  box.read_versioned(fields);
  box.read_versioned(fields);
}

// Only words 0, 1, 3 and 4 of the matrix are compared, as they hold the rotation. A matrix that is
// not in the list counts as 0 degrees.
int read_rotation(ByteReader& fields) {
  std::array<int32_t, 9> matrix;
  for (int32_t& word : matrix) word = static_cast<int32_t>(fields.u32be());
  for (const Rotation& rotation : rotations) {
    if (rotation.abcd == std::array{matrix[0], matrix[1], matrix[3], matrix[4]}) return rotation.degrees;
  }
  return 0;
}

// The count is the word at `count_offset` in the payload, cut to the entries that the box has room for.
bool locate_table(const Box& box, uint32_t count_offset, uint32_t entry_size, EntryConverter* convert,
                  SampleTable& table) {
  ByteReader fields = box.head();
  fields.skip(count_offset);
  const uint32_t count = fields.u32be();
  if (!fields.ok()) return false;
  table.position = box.payload_start + count_offset + int{sizeof count};
  // With 80 bytes left and entries of 8 bytes, an announced count of 1000 becomes 10, so reads by
  // index stay inside the box.
  table.count = static_cast<uint32_t>(std::min<int64_t>(count, (box.end - table.position) / entry_size));
  table.entry_size = entry_size;
  table.convert = convert;
  return true;
}

}  // namespace

bool on_trak(const Box& box, MovieWalk& movie) {
  // Has to run before the limit is tested and before `movie.track` is replaced below.
  zmp4fd_sh_commit(movie);
  if (movie.demuxer.tracks.size() >= ZMP4FD_MAX_TRACKS) {
    box.continue_at(box.end);
    return true;
  }
  // Kept so that on_hdlr can jump over the rest of a track that it drops.
  movie.track_end = box.end;
  movie.track = make_owned<zmp4fd_track>();
  return box.took(movie.track != nullptr);
}

bool on_tkhd(const Box& box, MovieWalk& movie) {
  // Without a current track the box is passed over, which is not an error. The other handlers do
  // the same.
  if (!movie.track) return true;
  zmp4fd_track& track = *movie.track;
  ByteReader fields = box.head();
  skip_creation_and_modification(box, fields);
  track.id = fields.u32be();
  fields.skip(4);
  // The duration in this box counts in the movie's timescale. The track's own `mdhd` later
  // replaces both values.
  track.timescale = movie.timescale;
  track.duration = read_duration(box, fields, track.timescale);
  fields.skip(16);  // layer, alternate_group and volume, among reserved words
  track.rotation = read_rotation(fields);
  return fields.ok();
}

bool on_mdhd(const Box& box, MovieWalk& movie) {
  if (!movie.track) return true;
  zmp4fd_track& track = *movie.track;
  ByteReader fields = box.head();
  skip_creation_and_modification(box, fields);
  track.timescale = fields.u32be();
  track.duration = read_duration(box, fields, track.timescale);
  track.language = fields.u16be();
  return fields.ok();
}

// QuickTime gives a track a second `hdlr`, for its data.
bool on_hdlr(const Box& box, MovieWalk& movie) {
  if (!movie.track) return true;
  zmp4fd_track& track = *movie.track;
  ByteReader fields = box.head();
  fields.skip(4);
  // Read as little-endian, unlike the numbers in these boxes, so that the first letter lands in
  // the low byte as in the handler codes.
  const uint32_t type = fields.u32le();
  fields.skip(12);
  if (!fields.ok()) return false;
  // The first handler of a known kind stands. One of an unknown kind can still be replaced by a
  // later box.
  if (track.kind() != ZCMN_STREAM_OTHER) return true;

  if (!zmp4fd_sh_can_append(movie.demuxer, type)) {
    movie.track.reset();
    // The larger of the two ends keeps the walk from going back into this box.
    box.continue_at(std::max(movie.track_end, box.end));
    return true;
  }
  track.handler = type;
  // Cleared first and filled with at most 256 of its 257 characters, so a terminating zero remains
  // for the code that measures the name.
  track.handler_name = {};
  text_of(fields.rest()).copy(track.handler_name.data(), track.handler_name.size() - 1);
  return true;
}

bool on_stbl(const Box& box, MovieWalk& movie) {
  if (!movie.track) return true;
  movie.track->tables.start = box.start;
  movie.track->tables.size = box.size();
  return true;
}

bool on_stts(const Box& box, MovieWalk& movie) {
  return !movie.track || locate_table(box, 0, 8, zmp4f_conv_stts_entry, movie.track->tables.stts);
}

bool on_stsc(const Box& box, MovieWalk& movie) {
  return !movie.track || locate_table(box, 0, 12, zmp4f_conv_stsc_entry, movie.track->tables.stsc);
}

bool on_stsz(const Box& box, MovieWalk& movie) {
  if (!movie.track) return true;
  SampleTables& tables = movie.track->tables;
  // The constant size comes before the count, hence the offset of 4.
  if (!locate_table(box, sizeof tables.constant_size, 4, zmp4f_conv_stsz_entry, tables.stsz)) return false;
  ByteReader fields = box.head();
  tables.constant_size = fields.u32be();
  // With a constant size no entries follow, so locate_table has cut the count to the room left in
  // the box. The announced count is taken again here: for 5000 samples of one size, 0 goes back to
  // 5000.
  if (tables.constant_size != 0) tables.stsz.count = fields.u32be();
  return true;
}

bool on_chunk_offsets(const Box& box, MovieWalk& movie) {
  const uint32_t entry_size = box.code == fourcc("co64") ? 8 : 4;
  return !movie.track ||
         locate_table(box, 0, entry_size, zmp4f_conv_chunk_offset_entry, movie.track->tables.chunk_offsets);
}

bool on_stss(const Box& box, MovieWalk& movie) {
  if (!movie.track) return true;
  Buffer<uint32_t>& samples = movie.track->sync_samples;
  // A second table with the first one already filled makes the file fail.
  if (!samples.empty()) return false;
  const Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  ByteReader fields(payload);
  const uint32_t count = fields.u32be();
  // The count is checked against the bytes present before anything is allocated: 100 samples need
  // 400 bytes.
  if (!fields.ok() || count > fields.remaining() / sizeof(uint32_t) || !box.took(samples.allocate(count)))
    return false;
  // The file numbers samples from 1, the reader from 0.
  for (uint32_t& sample : samples) sample = fields.u32be() - 1;
  std::sort(samples.begin(), samples.end());  // the searches rely on it
  return true;
}

}  // namespace vemo::mp4
