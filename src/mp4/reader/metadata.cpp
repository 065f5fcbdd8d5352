#include "mp4/reader/metadata.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/id3.h"
#include "mp4/codes.h"

namespace vemo::mp4 {
namespace {

constexpr size_t asset_prefix_size = 6;  // version, flags and language
constexpr size_t text_prefix_size = 4;   // of a QuickTime text: length and language

// The code of an item whose first character is the copyright sign.
consteval uint32_t item(const char (&rest)[4]) { return fourcc({'\xA9', rest[0], rest[1], rest[2], 0}); }

struct TagBox {
  uint32_t code;
  Bytes payload;
};

// Nothing when the next box does not fit.
std::optional<TagBox> take_box(ByteReader& boxes) {
  const uint32_t size = boxes.u32be();
  const uint32_t code = boxes.u32le();
  if (size < box_header_size) return std::nullopt;
  const Bytes payload = boxes.bytes(size - box_header_size);
  return boxes.ok() ? std::optional(TagBox{code, payload}) : std::nullopt;
}

// --- Values ---

void replace_text(zcmn_tag_text& slot, Bytes text, int32_t encoding = ZCMN_TEXT_UTF8) {
  constexpr uint32_t counted_zeros = 2;
  if (!text.empty() && TagBlock::set_text(slot, encoding, text)) slot.length += counted_zeros;
}

void fill_text(zcmn_tag_text& slot, Bytes text, int32_t encoding = ZCMN_TEXT_UTF8) {
  if (!slot.text) replace_text(slot, text, encoding);
}

// A 16-bit number, if the value is long enough to have it.
void read_number_at(Bytes value, size_t offset, int32_t& number) {
  if (value.size() >= offset + sizeof(uint16_t)) number = load_be<uint16_t>(&value[offset]);
}

void read_genre_number(Bytes value, TagBlock& tags) {
  if (value.size() == sizeof(uint32_t)) return;
  const auto number = static_cast<uint32_t>(big_endian(value.last(std::min(value.size(), sizeof(uint32_t)))));
  if (number > 0) id3::set_genre(tags, number - 1);
}

// Stricter than picture_kind(), and without GIF. The picture has at least 32 bytes.
int32_t cover_kind(Bytes picture) {
  using namespace std::string_view_literals;
  constexpr std::string_view jpeg_markers = "\xC0\xC2\xC4\xDA\xDB\xDD\xFE";
  const bool is_application_marker = picture[3] >> 4 == 0xE;
  if (has_text(picture, "\xFF\xD8\xFF") &&
      (is_application_marker || jpeg_markers.find(static_cast<char>(picture[3])) != std::string_view::npos)) {
    return ZCMN_PICTURE_JPEG;
  }
  if (has_text(picture, "BM") && has_text(picture, "\0\0"sv, 6) && has_text(picture, "\1\0"sv, 26)) {
    return ZCMN_PICTURE_BMP;
  }
  return has_text(picture, "\x89PNG\r\n\x1A\n") ? ZCMN_PICTURE_PNG : ZCMN_PICTURE_OTHER;
}

// --- Boxes. Each reader returns false to end the parse. ---

// An iTunes item, of which only the first `data` box counts.
bool read_item(const TagBox& box, TagBlock& tags) {
  constexpr size_t smallest_picture = 32;
  ByteReader children(box.payload);
  const std::optional<TagBox> data = take_box(children);
  if (!data) return false;
  ByteReader fields(data->payload);
  const uint32_t type_indicator = fields.u32be();
  fields.skip(4);  // locale
  const Bytes value = fields.rest();
  if (value.empty()) return fields.ok() && box.code != fourcc("trkn");

  switch (box.code) {
    case item("nam"): fill_text(tags.title, value); break;
    case item("ART"):
    case fourcc("perf"): fill_text(tags.artist, value); break;
    case item("alb"): fill_text(tags.album, value); break;
    case item("gen"): fill_text(tags.genre, value); break;
    case fourcc("aART"): replace_text(tags.album_artist, value); break;
    case item("wrt"):
    case item("com"): replace_text(tags.composer, value); break;
    case item("day"): tags.year = ByteReader(value).decimal(); break;
    case fourcc("cpil"): tags.compilation = value[0]; break;
    case fourcc("disk"): read_number_at(value, 2, tags.disc); break;
    case fourcc("trkn"):
      read_number_at(value, 2, tags.track);
      read_number_at(value, 4, tags.total_tracks);
      break;
    case fourcc("gnre"):
      if (type_indicator == 0) read_genre_number(value, tags);
      if (type_indicator != 0) fill_text(tags.genre, value);
      break;
    case fourcc("covr"):
      if (value.size() < smallest_picture) return false;
      tags.add_borrowed_picture(value, cover_kind(value));
      break;
    default: break;
  }
  return true;
}

bool read_text(Bytes payload, size_t prefix_size, zcmn_tag_text& slot) {
  if (payload.size() < prefix_size) return false;
  fill_text(slot, payload.subspan(prefix_size));
  return true;
}

// 3GPP TS 26.244, 8.2: UTF-8, or UTF-16 behind a byte-order mark.
bool read_asset_text(Bytes payload, zcmn_tag_text& slot) {
  ByteReader fields(payload);
  fields.skip(asset_prefix_size);
  int32_t encoding = ZCMN_TEXT_UTF8;
  if (fields.consume("\xFE\xFF")) {
    encoding = ZCMN_TEXT_UTF16BE;
  } else if (fields.consume("\xFF\xFE")) {
    encoding = ZCMN_TEXT_UTF16LE;
  }
  fill_text(slot, fields.rest(), encoding);
  return fields.ok();
}

// The last byte, the closing slash of ISO 6709, is left out.
void read_location(Bytes payload, TagBlock& tags) {
  constexpr size_t smallest_payload = 8;
  if (payload.size() < smallest_payload) return;
  replace_text(tags.location, payload.first(payload.size() - 1).subspan(text_prefix_size));
}

void zmp4fd_get_xtags(Bytes payload, MakerTags& maker_tags) {
  ByteReader boxes(payload);
  boxes.skip(version_and_flags_size);
  while (const std::optional<TagBox> box = take_box(boxes)) {
    ByteReader value(box->payload);
    if (box->code == fourcc("zwtr")) maker_tags.zwtr = value.u32be();
    if (box->code == fourcc("zaut")) maker_tags.zaut = value.u32be();
    if (box->code == fourcc("zcid")) maker_tags.zcid = value.u64be();
  }
}

void zmp4fd_parse_id3v2(Bytes payload, TagBlock& tags) {
  if (payload.size() < asset_prefix_size) return;
  id3::parse_v2(payload.subspan(asset_prefix_size), tags,
                {.later_numbers_win = false, .reads_author = false});
}

// A box that holds its value directly.
bool read_bare_box(const TagBox& box, Metadata& metadata) {
  TagBlock& tags = metadata.tags;
  switch (box.code) {
    case item("nam"): return read_text(box.payload, text_prefix_size, tags.title);
    case item("alb"): return read_text(box.payload, text_prefix_size, tags.album);
    case item("gen"): return read_text(box.payload, text_prefix_size, tags.genre);
    case fourcc("perf"): return read_text(box.payload, asset_prefix_size, tags.artist);
    case fourcc("titl"): return read_asset_text(box.payload, tags.title);
    case fourcc("albm"): return read_asset_text(box.payload, tags.album);
    case fourcc("auth"): return read_asset_text(box.payload, tags.artist);
    case fourcc("gnre"): return read_asset_text(box.payload, tags.genre);
    case fourcc("yrrc"): read_number_at(box.payload, version_and_flags_size, tags.year); break;
    case item("xyz"): read_location(box.payload, tags); break;
    case fourcc("zmta"): zmp4fd_get_xtags(box.payload, metadata.maker_tags); break;
    case fourcc("zmrd"): metadata.has_recording_mark |= text_of(box.payload) == "PALEMOSS"; break;
    case fourcc("ID32"): zmp4fd_parse_id3v2(box.payload, tags); break;
    default: break;
  }
  return true;
}

// A `meta` box is a full box, but QuickTime writes it without version and flags: its handler box comes first.
size_t offset_of_meta_children(Bytes payload) {
  return has_text(payload, "hdlr", sizeof(uint32_t)) ? 0 : version_and_flags_size;
}

// For a box that is entered rather than read, the offset of its children in its payload.
std::optional<size_t> offset_of_children(const TagBox& box) {
  switch (box.code) {
    case fourcc("meta"): return offset_of_meta_children(box.payload);
    case fourcc("ilst"):
    // These items are entered when they lack their `data` box.
    case item("ART"):
    case fourcc("aART"):
    case item("wrt"):
    case item("com"):
    case item("day"):
    case fourcc("trkn"):
    case fourcc("disk"):
    case fourcc("cpil"):
    case fourcc("covr"): return 0;
    default: return std::nullopt;
  }
}

// One flat pass: the boxes that follow a parent's last child are its siblings.
bool read_user_data(Metadata& metadata) {
  if (metadata.user_data.size() <= box_header_size) return true;
  for (ByteReader boxes(metadata.user_data); !boxes.empty();) {
    ByteReader children = boxes;
    const std::optional<TagBox> box = take_box(boxes);
    if (!box) return false;
    if (has_text(box->payload, "data", sizeof(uint32_t))) {
      if (!read_item(*box, metadata.tags)) return false;
    } else if (const std::optional<size_t> offset = offset_of_children(*box)) {
      children.skip(box_header_size + *offset);
      boxes = children;
    } else if (!read_bare_box(*box, metadata)) {
      return false;
    }
  }
  return true;
}

void read_meta(Metadata& metadata) {
  using namespace std::string_view_literals;
  for (ByteReader boxes(metadata.meta); !boxes.empty();) {
    if (boxes.consume("\0\0\0\0"sv)) continue;
    const std::optional<TagBox> box = take_box(boxes);
    if (!box) return;
    if (box->code == fourcc("ID32")) return zmp4fd_parse_id3v2(box->payload, metadata.tags);
  }
}

}  // namespace

void zmp4fd_get_tags(Metadata& metadata) {
  if (read_user_data(metadata)) read_meta(metadata);
}

}  // namespace vemo::mp4
