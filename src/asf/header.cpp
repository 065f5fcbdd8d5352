#include "asf/header.h"

#include <algorithm>
#include <optional>

#include "asf/attributes.h"
#include "asf/guid.h"
#include "asf/index.h"
#include "asf/stream_properties.h"

namespace vemo::asf {
namespace {

constexpr int64_t first_header_object = 30;

// What the parsers of the header's objects write to.
struct Findings {
  Description& file;
  StreamExtensions extensions;
};

struct ObjectParser {
  const uint8_t* guid;
  bool (*parse)(ByteReader body, Findings& findings);
};

const ObjectParser* find_parser(std::span<const ObjectParser> parsers, const Guid& guid) {
  const auto parser = std::ranges::find_if(parsers, [&](const auto& entry) { return guid.is(entry.guid); });
  return parser == parsers.end() ? nullptr : &*parser;
}

bool parse_file_properties(ByteReader body, Findings& findings) {
  constexpr uint32_t known_flags = 0b11;  // broadcast, seekable
  FileProperties& properties = findings.file.properties;
  body.skip(Guid::size);  // file ID
  properties.file_size = clamp_to_signed(body.u64le());
  body.skip(2 * 8);  // creation date, packet count
  properties.play_duration = clamp_to_signed(body.u64le());
  body.skip(8);  // send duration
  properties.preroll = rescale(clamp_to_signed(body.u64le()), ticks_per_millisecond, 1);
  const uint32_t flags = body.u32le();
  body.skip(4);  // minimum packet size
  properties.packet_size = body.u32le();
  body.skip(4);  // maximum bit rate
  return body.ok() && (flags & ~known_flags) == 0 && properties.packet_size != 0;
}

// A field that follows its own 32-bit length.
bool keep_field(ByteReader& body, zwmfd_bytes& field, Buffer<uint8_t>& storage) {
  const Bytes bytes = body.bytes(body.u32le());
  if (!body.ok() || !storage.assign(bytes)) return false;
  field = {static_cast<uint32_t>(storage.size()), storage.data()};
  return true;
}

bool zwmfd_parse_content_encryption(ByteReader body, Findings& findings) {
  Protection& protection = findings.file.protection;
  protection.flags |= ZWMF_HAS_ENCRYPTION;
  if (!keep_field(body, protection.secret_data, protection.storage.secret_data)) return false;
  body.skip(body.u32le());  // protection type
  return keep_field(body, protection.key_id, protection.storage.key_id) &&
         keep_field(body, protection.license_url, protection.storage.license_url);
}

bool parse_extended_content_encryption(ByteReader body, Findings& findings) {
  Protection& protection = findings.file.protection;
  protection.flags |= ZWMF_HAS_EXTENDED_ENCRYPTION;
  return keep_field(body, protection.extended_data, protection.storage.extended_data);
}

bool parse_protection_system(ByteReader body, Findings& findings) {
  Protection& protection = findings.file.protection;
  protection.flags |= ZWMF_HAS_PROTECTION_SYSTEM;
  body.skip(Guid::size + 4);  // system ID, version
  return keep_field(body, protection.system_data, protection.storage.system_data);
}

template <bool (*Parse)(ByteReader, Tags&)>
bool parse_tags(ByteReader body, Findings& findings) {
  return Parse(body, findings.file.tags);
}

constexpr ObjectParser extension_parsers[] = {
    {ZWMF_GUID_EXT_STRM_PROP,
     [](ByteReader body, Findings& findings) {
       return findings.extensions.parse_properties(body, findings.file);
     }},
    {ZWMF_GUID_LANGUAGE_LIST,
     [](ByteReader body, Findings& findings) { return findings.extensions.parse_language_list(body); }},
    {ZWMF_GUID_METADATA, parse_tags<zwmfd_parse_metadata>},
    {ZWMF_GUID_METADATA_LIB, parse_tags<zwmfd_parse_metadata_lib>},
};

bool parse_header_extension(ByteReader body, Findings& findings) {
  body.skip(Guid::size + 2);  // reserved
  ByteReader objects = body.take(body.u32le());
  while (!objects.empty()) {
    const Bytes start = objects.bytes(ObjectHeader::length);
    if (!objects.ok()) return false;
    const ObjectHeader object(start.data());
    if (!object.is_sound()) return false;
    const ByteReader object_body = objects.take(object.body_size());
    const ObjectParser* parser = find_parser(extension_parsers, object.guid);
    if (parser && !parser->parse(object_body, findings)) return false;
  }
  return objects.ok();
}

constexpr ObjectParser top_level_parsers[] = {
    {ZWMF_GUID_FILE_PROP, parse_file_properties},
    {ZWMF_GUID_STRM_PROP,
     [](ByteReader body, Findings& findings) { return parse_stream_properties(body, findings.file); }},
    {ZWMF_GUID_HDR_EXTENSION, parse_header_extension},
    {ZWMF_GUID_CONTENT_DSC, parse_tags<parse_content_description>},
    {ZWMF_GUID_EXTENDED_CONTENT_DSC, parse_tags<parse_extended_content_description>},
    {ZWMF_GUID_METADATA, parse_tags<zwmfd_parse_metadata>},
    {ZWMF_GUID_METADATA_LIB, parse_tags<zwmfd_parse_metadata_lib>},
    {ZWMF_GUID_CONTENT_ENCRYPTION, zwmfd_parse_content_encryption},
    {ZWMF_GUID_EXTENDED_CONTENT_ENCRYPTION, parse_extended_content_encryption},
    {ZWMF_GUID_PROTECTION_SYSTEM_IDENTIFIER, parse_protection_system},
};

std::optional<ObjectHeader> read_object_header(File& file) {
  uint8_t bytes[ObjectHeader::length];
  if (!file.read_exactly(bytes)) return std::nullopt;
  return ObjectHeader(bytes);
}

// The header's objects and those that follow it form one sequence, since the Data Object comes right behind
// the header.
class ObjectWalk {
 public:
  ObjectWalk(File& file, Description& description)
      : file_(file), file_size_(file.size().value_or(0)), findings_{description, {}} {}

  bool run() {
    const int64_t header_end = clamp_to_signed(read_header_size(file_));
    const std::optional<ObjectHeader> data = object_at(header_end);
    if (header_end == 0 || !data || !data->guid.is(ZWMF_GUID_DATA)) return false;

    for (int64_t position = first_header_object; const auto object = object_at(position);) {
      if (!object->is_sound()) {
        if (position <= header_end) return false;
        break;
      }
      const int64_t end = saturating_add(position, clamp_to_signed(object->size));
      if (!parse_object(*object, position, end)) return false;
      position = end;
    }
    findings_.extensions.apply_to(findings_.file);
    return true;
  }

 private:
  std::optional<ObjectHeader> object_at(int64_t position) {
    if (position >= file_size_ || !file_.seek(position)) return std::nullopt;
    return read_object_header(file_);
  }

  bool parse_object(const ObjectHeader& object, int64_t position, int64_t end) {
    if (object.guid.is(ZWMF_GUID_DATA)) return parse_data(position, end);
    if (object.guid.is(ZWMF_GUID_SIMPLE_INDEX)) {
      return read_body(position, std::min(end, file_size_)) &&
             parse_simple_index(ByteReader(body_), object.body_size(), findings_.file);
    }
    const ObjectParser* parser = find_parser(top_level_parsers, object.guid);
    return !parser || (read_body(position, end) && parser->parse(ByteReader(body_), findings_));
  }

  bool parse_data(int64_t position, int64_t end) {
    const int64_t first_packet = position + PacketRange::object_header_size;
    if (findings_.file.properties.packet_size == 0 || end < first_packet) return false;
    if (!read_body(position, first_packet)) return false;
    findings_.file.packets = {first_packet, end, get_dwle(&body_[Guid::size])};
    return true;
  }

  bool read_body(int64_t position, int64_t end) {
    return end <= file_size_ &&
           body_.allocate(static_cast<uint64_t>(end - position) - ObjectHeader::length) &&
           file_.read_exactly(body_);
  }

  File& file_;
  int64_t file_size_;
  Findings findings_;
  Buffer<uint8_t> body_;
};

}  // namespace

uint64_t read_header_size(File& file) {
  const std::optional<ObjectHeader> header = read_object_header(file);
  return header && header->guid.is(ZWMF_GUID_HDR) ? header->size : 0;
}

int zwmfd_parse_hdr(const zcmn_mfal& table, Description& description) {
  File file;
  if (!file.open(table)) return ZWMF_FAILED;
  if (!ObjectWalk(file, description).run()) return ZWMF_MALFORMED;
  if (!description.has_index && table.path) zwmfd_load_sidecar_index(table.path, description);
  return ZWMF_OK;
}

}  // namespace vemo::asf
