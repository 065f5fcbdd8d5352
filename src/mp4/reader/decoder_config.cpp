// The handlers of the boxes that configure a decoder.

#include <array>

#include "mp4/reader/movie_walk.h"

namespace vemo::mp4 {
namespace {

// --- Descriptors (ISO/IEC 14496-1, 7.2.6) ---

uint32_t read_descriptor_size(ByteReader& fields) {
  uint32_t size = 0;
  // Each byte adds 7 bits, and a set top bit means that more follow: 0x81 0x05 gives 1 << 7 | 5,
  // or 133. The start value only lets the first round run.
  for (uint8_t byte = 0x80; byte & 0x80;) {
    byte = fields.u8();
    size = size << 7 | (byte & 0x7F);
  }
  return size;
}

void skip_stream_fields(ByteReader& fields) {
  constexpr uint8_t depends_on_stream = 0x80;
  constexpr uint8_t has_url = 0x40;
  constexpr uint8_t has_clock_stream = 0x20;
  fields.skip(2);  // ES_ID
  // The flags tell which optional fields follow. They are passed in this order, so that the reader
  // ends at the first nested descriptor.
  const uint8_t flags = fields.u8();
  if (flags & depends_on_stream) fields.skip(2);
  if (flags & has_url) fields.skip(fields.u8());
  if (flags & has_clock_stream) fields.skip(2);
}

zmp4fd_dec_config read_decoder_fields(ByteReader& fields) {
  zmp4fd_dec_config config{};
  config.object_type = fields.u8();
  const uint8_t stream = fields.u8();
  config.stream_type = stream >> 2;
  config.up_stream = stream >> 1 & 1;
  config.buffer_size = fields.u24be();
  config.max_bitrate = fields.u32be();
  config.average_bitrate = fields.u32be();
  return config;
}

// The nested descriptors follow the fields of their parent, so one flat loop meets them all.
bool read_descriptors(const Box& box, ByteReader fields, zmp4fd_track& track) {
  // An empty payload still gets one round, so that its failed read makes the result false.
  do {
    const uint8_t tag = fields.u8();
    const uint32_t size = read_descriptor_size(fields);
    switch (tag) {
      // A parent's size goes unused, here and in the next case: only its own fields are read, and
      // the following rounds meet its children.
      case descriptor::elementary_stream: skip_stream_fields(fields); break;
      case descriptor::decoder_config: track.description.decoder = read_decoder_fields(fields); break;
      case descriptor::decoder_specific_info:
        if (!box.took(track.configuration.assign(fields.bytes(size)))) return false;
        break;
      default: fields.skip(size);
    }
  } while (!fields.empty());
  return fields.ok();
}

// --- Parameter sets (ISO/IEC 14496-15) ---

// Moves over `count` NAL units with 16-bit lengths, and returns them as they stand.
Bytes take_units(ByteReader& fields, int count) {
  // Units of 3 and 5 bytes come back as 12 bytes, for each keeps its 2 length bytes. If the fields
  // run out, the caller finds out through fields.ok().
  const Bytes all = fields.rest();
  while (count-- > 0 && fields.ok()) fields.skip(fields.u16be());
  return all.first(all.size() - fields.remaining());
}

// False only for want of memory.
bool store_parameter_sets(std::span<const Bytes> groups, zmp4fd_track& track) {
  Vector<uint8_t> sets;
  for (const Bytes group : groups) {
    for (ByteReader units(group); !units.empty();) {
      // A start code takes the place of the 16-bit length in front of each unit.
      if (!sets.append(start_code) || !sets.append(units.bytes(units.u16be()))) return false;
    }
  }
  track.handler = handler::video;
  return track.configuration.assign(sets);
}

// `read_groups` picks the parameter sets from what follows lengthSizeMinusOne, at `length_offset`.
template <typename ReadGroups>
bool read_parameter_sets(const Box& box, MovieWalk& movie, int length_offset, ReadGroups read_groups) {
  if (!movie.track) return false;
  zmp4fd_track& track = *movie.track;
  // Cleared first, so a damaged box leaves no configuration rather than that of an earlier one.
  track.configuration.reset();
  // The groups are views into this buffer, so it has to live until they are stored.
  const Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  ByteReader fields(payload);
  fields.skip(length_offset);
  // The low two bits hold the length less one: 0xFF gives 4.
  track.description.nal_length_size = (fields.u8() & 3) + 1;
  const auto groups = read_groups(fields);
  // Damage is tested first, so only a failed store is noted as want of memory.
  return fields.ok() && box.took(store_parameter_sets(groups, track));
}

std::array<Bytes, 2> read_avc_groups(ByteReader& fields) {
  // The count is in the low five bits: 0xE1 stands for one set.
  const Bytes sequence_sets = take_units(fields, fields.u8() & 0x1F);
  return {sequence_sets, take_units(fields, fields.u8())};
}

// VPS, SPS and PPS, which are the unit types from 32 on.
std::array<Bytes, 3> read_hevc_groups(ByteReader& fields) {
  constexpr uint32_t video_parameter_set = 32;
  std::array<Bytes, 3> groups;
  for (int arrays = fields.u8(); arrays > 0; --arrays) {
    // Type 33 gives group 1. Types below 32 wrap to huge numbers, so the one test against the size
    // drops them as well as those from 35 on. Their units are still taken, or the next array would
    // be read from the wrong place.
    const uint32_t group = (fields.u8() & 0x3FU) - video_parameter_set;
    const Bytes units = take_units(fields, fields.u16be());
    if (group < groups.size()) groups[group] = units;
  }
  return groups;
}

bool store_payload(const Box& box, zmp4fd_track& track) {
  track.configuration = zmp4fd_read_box_payload(box);
  return !track.configuration.empty();
}

}  // namespace

bool on_esds(const Box& box, MovieWalk& movie) {
  if (!movie.track) return false;
  const Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  if (read_descriptors(box, ByteReader(payload), *movie.track)) return true;
  // What was read before the damage goes too, or a half-read configuration would stay with the
  // track.
  movie.track->description.decoder.reset();
  movie.track->configuration.reset();
  return false;
}

// Four bytes come before lengthSizeMinusOne in `avcC`, and 21 in `hvcC`.
bool on_avcc(const Box& box, MovieWalk& movie) { return read_parameter_sets(box, movie, 4, read_avc_groups); }
bool on_hvcc(const Box& box, MovieWalk& movie) {
  return read_parameter_sets(box, movie, 21, read_hevc_groups);
}
// An `hvcC` without its profile and level.
bool on_zmhc(const Box& box, MovieWalk& movie) {
  return read_parameter_sets(box, movie, 0, read_hevc_groups);
}

bool on_ac3_config(const Box& box, MovieWalk& movie) {
  return movie.track && store_payload(box, *movie.track);
}

bool on_dvc1(const Box& box, MovieWalk& movie) {
  // Without a track or a payload this box is ignored and the walk goes on, where on_ac3_config
  // would end it.
  return !movie.track || box.payload_size() == 0 || store_payload(box, *movie.track);
}

bool on_wfex(const Box& box, MovieWalk& movie) {
  constexpr uint64_t wave_format_size = 18;
  if (!movie.track) return false;
  // A shorter box is ignored, so the two bytes that the format is loaded from below are there.
  if (box.payload_size() < wave_format_size) return true;
  if (!store_payload(box, *movie.track)) return false;
  movie.track->description.format = load_le<uint16_t>(movie.track->configuration.data());
  return true;
}

}  // namespace vemo::mp4
