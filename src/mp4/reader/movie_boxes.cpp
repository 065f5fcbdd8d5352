// The handlers of the boxes outside the tracks.

#include <string_view>

#include "mp4/reader/movie_walk.h"

namespace vemo::mp4 {
namespace {

constexpr size_t max_track_extends = 33;

constexpr Uuid piff_protection_header = {0xd0, 0x8a, 0x4f, 0x18, 0x10, 0xf3, 0x4a, 0x82,
                                         0xb6, 0xc8, 0x32, 0xd8, 0xab, 0xa1, 0x83, 0xd3};
constexpr Uuid piff_track_encryption = {0x89, 0x74, 0xdb, 0xce, 0x7b, 0xe7, 0x4c, 0x51,
                                        0x84, 0xf9, 0x71, 0x48, 0xf9, 0x88, 0x25, 0x54};
constexpr Uuid xmp_metadata = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                               0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};

int32_t brand_of(uint32_t code) {
  if (code == fourcc("piff")) return ZMP4FD_BRAND_PIFF;
  return code == fourcc("dash") ? ZMP4FD_BRAND_DASH : ZMP4FD_BRAND_PLAIN;
}

void scan_compatible_brands(ByteReader brands, MovieWalk& movie) {
  constexpr int always_read = 4;
  constexpr std::string_view usual_initials = "ia3mqM";
  for (int i = 0; brands.remaining() >= sizeof(uint32_t); ++i) {
    const uint32_t code = brands.u32le();
    if (code == fourcc("ss01")) movie.is_stereoscopic = true;
    if (const int32_t brand = brand_of(code); brand != ZMP4FD_BRAND_PLAIN) {
      if (!movie.demuxer.is_fragmented()) movie.demuxer.brand = brand;
      return;
    }
    if (i >= always_read && usual_initials.find(static_cast<char>(code)) == std::string_view::npos) return;
  }
}

zmp4fd_track* find_track(MovieWalk& movie, uint32_t id) {
  if (movie.track && movie.track->id == id) return movie.track.get();
  for (zmp4fd_track& track : movie.demuxer.tracks) {
    if (track.id == id) return &track;
  }
  return nullptr;
}

bool keep_payload(const Box& box, Buffer<uint8_t>& copy, Metadata& metadata) {
  metadata.has_tags = true;
  copy = zmp4fd_read_box_payload(box);
  return !copy.empty();
}

bool read_protection_header(const Box& box, zmp4fd_ctx& demuxer) {
  Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  ByteReader fields(payload);
  fields.skip(version_and_flags_size);
  zmp4fd_protection_header& header = demuxer.protection;
  const Bytes system_id = fields.bytes(sizeof header.system_id);
  const Bytes data = fields.bytes(fields.u32be());
  if (!fields.ok()) return false;
  header.present = 1;
  std::copy(system_id.begin(), system_id.end(), header.system_id);
  header.size = header.system_data_size = data.size();
  header.data = header.system_data = data.data();
  demuxer.protection_data = std::move(payload);
  return true;
}

bool read_track_encryption(const Box& box, zmp4fd_track& track) {
  ByteReader fields = box.head();
  fields.skip(version_and_flags_size);
  return track.description.default_key.read(fields);
}

void read_xmp(const Box& box, Metadata& metadata) {
  const Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  if (text_of(payload).find("360Vide") == std::string_view::npos) return;
  metadata.has_tags = true;
  metadata.tags.spherical = 1;
}

}  // namespace

bool on_ftyp(const Box& box, MovieWalk& movie) {
  ByteReader fields = box.head();
  if (has_text(fields.rest(), "qt")) movie.is_quicktime = true;
  const uint32_t major_brand = fields.u32le();
  const uint32_t minor_version = fields.u32le();
  movie.demuxer.brand = std::max(brand_of(major_brand), brand_of(minor_version));  // "dash" wins
  if (major_brand == fourcc("ss01") || minor_version == fourcc("ss01")) movie.is_stereoscopic = true;
  scan_compatible_brands(fields, movie);
  return true;
}

bool on_moov(const Box&, MovieWalk& movie) {
  movie.has_seen_movie = true;
  return true;
}

bool on_mvhd(const Box& box, MovieWalk& movie) {
  ByteReader fields = box.head();
  const uint64_t creation_time = box.read_versioned(fields);
  box.read_versioned(fields);  // modification_time
  movie.timescale = std::max(fields.u32be(), 1U);
  movie.duration = read_duration(box, fields, movie.timescale);
  if (creation_time != 0) {
    const DateText date = zmp4f_conv_date(static_cast<uint32_t>(creation_time));
    Metadata& metadata = movie.demuxer.metadata;
    metadata.has_tags |=
        TagBlock::set_text(metadata.tags.date, ZCMN_TEXT_UTF8, bytes_of({date.data(), date.size()}));
  }
  return fields.ok();
}

bool on_mehd(const Box& box, MovieWalk& movie) {
  ByteReader fields = box.head();
  movie.fragment_duration = read_duration(box, fields, movie.timescale);
  return fields.ok();
}

bool on_trex(const Box& box, MovieWalk& movie) {
  if (movie.track_extends.size() == max_track_extends) return true;
  ByteReader fields = box.head();
  const TrackExtends extends{.track_id = fields.u32be(),
                             .defaults = {.description_index = fields.u32be(),
                                          .duration = fields.u32be(),
                                          .size = fields.u32be(),
                                          .flags = fields.u32be()}};
  return fields.ok() && box.took(movie.track_extends.push_back(extends));
}

bool on_mdat(const Box& box, MovieWalk& movie) {
  movie.has_seen_media_data = true;
  movie.media_data_start = box.start;
  movie.media_data_size = box.size();
  return true;
}

bool on_moof(const Box& box, MovieWalk& movie) {
  if (movie.first_fragment == 0) movie.first_fragment = box.start;
  return true;
}

// The first of the movie is kept; a track's stands in until then.
bool on_udta(const Box& box, MovieWalk& movie) {
  Metadata& metadata = movie.demuxer.metadata;
  const bool is_in_track = box.start < movie.track_end;
  if (box.payload_size() == 0 || movie.has_movie_user_data) return true;
  if (is_in_track && !metadata.user_data.empty()) return true;
  movie.has_movie_user_data = !is_in_track;
  return keep_payload(box, metadata.user_data, metadata);
}

bool on_meta(const Box& box, MovieWalk& movie) {
  Metadata& metadata = movie.demuxer.metadata;
  return box.payload_size() == 0 || !metadata.meta.empty() || keep_payload(box, metadata.meta, metadata);
}

bool on_uuid(const Box& box, MovieWalk& movie) {
  if (box.usertype == piff_protection_header) return read_protection_header(box, movie.demuxer);
  if (box.usertype == piff_track_encryption && movie.track) return read_track_encryption(box, *movie.track);
  if (box.usertype == xmp_metadata) read_xmp(box, movie.demuxer.metadata);
  return true;
}

bool on_sidx(const Box& box, MovieWalk& movie) {
  zmp4fd_track* track = find_track(movie, box.head().u32be());
  return !track || track->segments.append(box);
}

bool on_tfra(const Box& box, MovieWalk& movie) {
  zmp4fd_track* track = find_track(movie, box.head().u32be());
  return !track || !track->random_access.entries.empty() || track->random_access.read(box, track->timescale);
}

}  // namespace vemo::mp4
