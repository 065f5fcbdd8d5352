#include "asf/attributes.h"

#include <algorithm>
#include <string_view>

#include "asf/guid.h"

namespace vemo::asf {
namespace {

constexpr size_t max_name_size = 253;
constexpr uint16_t string_type = 0;

struct Attribute {
  Bytes name;  // UTF-16LE
  uint16_t type = 0;
  Bytes value;
};

template <typename Field>
struct Target {
  std::u16string_view name;
  Field zcmn_tag_block::*field;
};

constexpr Target<zcmn_tag_text> text_targets[] = {
    {u"AlbumTitle", &zcmn_tag_block::album},
    {u"AlbumArtist", &zcmn_tag_block::album_artist},
    {u"Genre", &zcmn_tag_block::genre},
    {u"OriginalLyricist", &zcmn_tag_block::author},
    {u"OriginalReleaseYear", &zcmn_tag_block::date},
    {u"OriginalReleaseTime", &zcmn_tag_block::date},
    {u"Composer", &zcmn_tag_block::composer},
    {u"Writer", &zcmn_tag_block::lyricist},
};

constexpr Target<int32_t> number_targets[] = {
    {u"TrackNumber", &zcmn_tag_block::track},
    {u"Year", &zcmn_tag_block::year},
    {u"PartOfSet", &zcmn_tag_block::disc},
};

// 0 beyond the end.
char16_t character(Bytes text, size_t index) {
  return index < text.size() / 2 ? get_wle(&text[2 * index]) : 0;
}

// The prefix, normally "WM/", is not compared.
bool is_named(const Attribute& attribute, std::u16string_view name) {
  size_t index = 3;
  for (const char16_t expected : name) {
    if (character(attribute.name, index++) != expected) return false;
  }
  return character(attribute.name, index) == 0;
}

int32_t number_of(const Attribute& attribute) {
  const Bytes value = attribute.value;
  if (attribute.type != string_type) {
    return static_cast<int32_t>(little_endian(value.first(std::min<size_t>(value.size(), 4))));
  }
  return ByteReader(value).decimal(sizeof(char16_t));
}

bool store_text(Tags& tags, zcmn_tag_text& slot, Bytes text) {
  tags.present = true;
  return TagBlock::set_text(slot, ZCMN_TEXT_UTF16LE, text);
}

// The picture ends the value, behind its MIME type and description.
bool store_picture(Tags& tags, ByteReader value) {
  value.skip(1);  // what it shows
  const uint32_t size = value.u32le();
  if (!value.ok() || size > value.remaining()) return false;
  const Bytes picture = value.rest().last(size);
  tags.present = true;
  return tags.add_picture(picture, picture_kind(picture));
}

bool store_attribute(Tags& tags, const Attribute& attribute) {
  for (const auto& [name, field] : text_targets) {
    if (is_named(attribute, name)) return store_text(tags, tags.*field, attribute.value);
  }
  for (const auto& [name, field] : number_targets) {
    if (!is_named(attribute, name)) continue;
    tags.*field = number_of(attribute);
    tags.present = true;
  }
  if (is_named(attribute, u"Picture") && tags.has_room_for_picture()) {
    return store_picture(tags, ByteReader(attribute.value));
  }
  return true;
}

Attribute read_content_descriptor(ByteReader& records) {
  Attribute attribute;
  attribute.name = records.bytes(records.u16le());
  attribute.type = records.u16le();
  attribute.value = records.bytes(records.u16le());
  return attribute;
}

Attribute read_description_record(ByteReader& records) {
  Attribute attribute;
  records.skip(2 + 2);  // language index, stream number
  const uint16_t name_size = records.u16le();
  attribute.type = records.u16le();
  const uint32_t value_size = records.u32le();
  attribute.name = records.bytes(name_size);
  attribute.value = records.bytes(value_size);
  return attribute;
}

bool zwmfd_parse_metadata_records(ByteReader body, Tags& tags, Attribute (*read_record)(ByteReader&)) {
  for (int count = body.u16le(); count > 0 && !body.empty(); --count) {
    const Attribute attribute = read_record(body);
    if (!body.ok() || attribute.name.size() > max_name_size || !store_attribute(tags, attribute))
      return false;
  }
  return body.ok();
}

}  // namespace

bool parse_content_description(ByteReader body, Tags& tags) {
  const uint16_t title_size = body.u16le();
  const uint16_t author_size = body.u16le();
  body.skip(3 * 2);  // the sizes of copyright, description and rating
  const Bytes title = body.bytes(title_size);
  const Bytes author = body.bytes(author_size);
  return body.ok() && (title.empty() || store_text(tags, tags.title, title)) &&
         (author.empty() || store_text(tags, tags.artist, author));
}

bool parse_extended_content_description(ByteReader body, Tags& tags) {
  return zwmfd_parse_metadata_records(body, tags, read_content_descriptor);
}

bool zwmfd_parse_metadata(ByteReader body, Tags& tags) {
  return zwmfd_parse_metadata_records(body, tags, read_description_record);
}

// The library differs from the Metadata Object only in the values that it may hold.
bool zwmfd_parse_metadata_lib(ByteReader body, Tags& tags) { return zwmfd_parse_metadata(body, tags); }

}  // namespace vemo::asf
