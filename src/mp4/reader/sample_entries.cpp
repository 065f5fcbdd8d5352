// The handlers of a track's sample description, but for the decoder's configuration.

#include "mp4/reader/movie_walk.h"

namespace vemo::mp4 {
namespace {

constexpr int entry_prefix_size = 8;  // reserved bytes and data_reference_index

SampleEntry read_visual_fields(ByteReader& fields) {
  SampleEntry entry;
  // The skips have to cover the fixed fields to their very end, 78 bytes in all, because
  // read_entry takes the place where this reader stops as the start of the child boxes.
  fields.skip(entry_prefix_size + 16);
  entry.width = fields.u16be();
  entry.height = fields.u16be();
  fields.skip(46);  // resolution, frame_count and compressorname
  entry.depth = fields.u16be();
  fields.skip(2);
  return entry;
}

SampleEntry read_audio_fields(ByteReader& fields, bool is_quicktime) {
  SampleEntry entry;
  fields.skip(entry_prefix_size);
  const uint16_t version = fields.u16be();
  fields.skip(6);  // revision and vendor
  entry.channels = fields.u16be();
  entry.sample_size = fields.u16be();
  fields.skip(4);  // compression_id and packet_size
  // The rate is a 16.16 fixed-point number, of which the whole part is kept: 0xAC440000 gives
  // 44100.
  entry.sample_rate = fields.u32be() >> 16;
  // QuickTime's versions 1 and 2 put further fields before the children. They are passed so that
  // the children are found behind them: at byte 28 without them, at 44 for version 1 and at 64 for
  // version 2.
  if (is_quicktime && version == 1) fields.skip(16);
  if (is_quicktime && version == 2) fields.skip(36);
  return entry;
}

// The walk goes on with the entry's children if the first is one of `known_children`, else behind it.
template <typename ReadFields>
bool read_entry(const Box& box, zmp4fd_track* track, uint32_t handler_type, ReadFields read_fields,
                std::initializer_list<Code> known_children) {
  // Without a track, or beyond the number of entries that on_stsd announced, the whole entry is
  // skipped.
  int64_t next = box.end;
  if (track) {
    SampleDescription& description = track->description;
    track->handler = handler_type;
    description.format = box.code;
    if (is_one_of(box.code, {"encv", "enca"})) description.is_encrypted = true;
    if (description.read_entries < description.announced_entries) {
      ByteReader fields = box.head();
      const size_t available = fields.remaining();
      const SampleEntry entry = read_fields(fields);
      // Checked before the look at the first child, so an entry that ends after its fixed fields
      // is not an error.
      if (!fields.ok()) return false;
      // Only the first entry's fields are kept, whereas `format` above follows the latest entry.
      if (description.read_entries++ == 0) description.first_entry = entry;
      // What the reader has used up is the size of the fixed fields, whichever variant was read.
      const int64_t first_child = box.payload_start + static_cast<int64_t>(available - fields.remaining());
      // Passes the child's size to reach its type, which is read as a little-endian word like the
      // other codes here.
      fields.skip(sizeof(uint32_t));
      if (is_one_of(fields.u32le(), known_children)) next = first_child;
    }
  }
  box.continue_at(next);
  return true;
}

bool set_format(zmp4fd_track* track, uint32_t handler_type, uint32_t format) {
  if (!track) return true;
  track->handler = handler_type;
  track->description.format = format;
  return true;
}

// ITU-T H.264, D.1.26.
FramePackingUnit frame_packing_unit(bool is_side_by_side, bool is_left_first) {
  const uint8_t arrangement_high = is_side_by_side ? 0x81 : 0x82;
  // The arrangement spans two bytes: its lowest bit is the top bit of the second, which also holds
  // the interpretation. Side by side with the left view first gives 0x81, 0x81; top and bottom
  // with the right view first gives 0x82, 0x02.
  const uint8_t arrangement_low = is_side_by_side ? 0x80 : 0x00;
  const auto interpretation = static_cast<uint8_t>(arrangement_low | (is_left_first ? 1 : 2));
  return {0, 0, 0, 1, 0x06, 0x2D, 0x07, arrangement_high, interpretation, 0, 0, 0, 0x02, 0x80};
}

}  // namespace

bool on_stsd(const Box& box, MovieWalk& movie) {
  ByteReader fields = box.head();
  const uint32_t count = fields.u32be();
  if (movie.track) {
    movie.track->description.announced_entries = count;
    // Starting again from 0 lets the next entry count as the first, so a later description
    // replaces `first_entry`.
    movie.track->description.read_entries = 0;
  }
  // Goes on right behind the count, so that the walk meets the entries as boxes of their own.
  box.continue_at(box.payload_start + int{sizeof count});
  return fields.ok();
}

bool on_visual_entry(const Box& box, MovieWalk& movie) {
  return read_entry(box, movie.track.get(), handler::video, read_visual_fields,
                    {"esds", "fiel", "mjpt", "mjht", "pasp", "colr", "avcC", "dvc1", "hvcC", "uuid"});
}

bool on_audio_entry(const Box& box, MovieWalk& movie) {
  const auto read_fields = [&](ByteReader& fields) { return read_audio_fields(fields, movie.is_quicktime); };
  return read_entry(box, movie.track.get(), handler::sound, read_fields,
                    {"uuid", "esds", "dac3", "dec3", "wfex"});
}

bool on_evrc(const Box&, MovieWalk& movie) {
  return set_format(movie.track.get(), handler::sound, fourcc("evrc"));
}

bool on_tx3g(const Box& box, MovieWalk& movie) {
  return set_format(movie.track.get(), handler::text, box.code);
}

bool on_frma(const Box& box, MovieWalk& movie) {
  // Only the placeholder format of an encrypted entry is replaced by the original one.
  // `is_encrypted` stays set, so the track is still known to be encrypted, and a second such box
  // changes nothing.
  if (!movie.track || !is_one_of(movie.track->description.format, {"encv", "enca"})) return true;
  ByteReader fields = box.head();
  movie.track->description.format = fields.u32le();
  return fields.ok();
}

bool on_tenc(const Box& box, MovieWalk& movie) {
  ByteReader fields = box.head();
  return !movie.track || movie.track->description.default_key.read(fields);
}

// ISO/IEC 23000-11, stereoscopic video media information.
bool on_svmi(const Box& box, MovieWalk& movie) {
  if (!movie.track) return true;
  constexpr uint64_t fixed_size = 6;
  constexpr uint64_t change_size = 5;
  ByteReader fields = box.head();
  const uint8_t composition = fields.u8();
  const uint8_t is_left_first = fields.u8();
  const uint32_t changes = fields.u32be();
  // The list of changes is not read, but it must fit: a payload of 26 bytes allows (26 - 6) / 5 =
  // 4. Dividing avoids the overflow that multiplying a large count could bring.
  if (!fields.ok() || changes > (box.payload_size() - fixed_size) / change_size) return false;

  const bool is_side_by_side = composition == 0 || composition == 5;
  const bool is_top_and_bottom = composition == 4 || composition == 6;
  if (!movie.is_stereoscopic || (!is_side_by_side && !is_top_and_bottom)) return true;
  std::optional<FramePackingUnit>& packing = movie.track->description.frame_packing;
  // Cleared before the check below, so a bad value does not leave the unit of an earlier box in
  // place.
  packing.reset();
  if (is_left_first > 1) return false;
  packing = frame_packing_unit(is_side_by_side, is_left_first);
  return true;
}

}  // namespace vemo::mp4
