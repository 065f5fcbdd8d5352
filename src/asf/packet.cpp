#include "asf/packet.h"

#include <algorithm>
#include <utility>

namespace vemo::asf {
namespace {

constexpr uint8_t error_correction_present = 0x80;
constexpr uint8_t two_error_correction_bytes = 0x82;
constexpr uint8_t key_frame_flag = 0x80;
constexpr uint8_t payload_count_mask = 0x3F;
constexpr uint8_t several_payloads_flag = 0x01;
// Where the flags keep the types of the fields that follow them. The property flags describe each payload's
// header; their lowest two bits have the type of its replicated data's length.
constexpr int sequence_type_shift = 1;
constexpr int padding_type_shift = 3;
constexpr int packet_length_type_shift = 5;
constexpr int offset_type_shift = 2;
constexpr int object_number_type_shift = 4;
constexpr int payload_length_type_shift = 6;
constexpr uint32_t compressed_marker = 1;  // as the length of the replicated data

// The low two bits of `type` say that the field is absent or has 1, 2 or 4 bytes.
std::optional<uint32_t> read_field(ByteReader& reader, int type) {
  switch (type & 3) {
    case 1: return reader.u8();
    case 2: return reader.u16le();
    case 3: return reader.u32le();
    default: return std::nullopt;
  }
}

uint32_t read_field_or_zero(ByteReader& reader, int type) { return read_field(reader, type).value_or(0); }

}  // namespace

std::optional<PacketHeader> PacketHeader::parse(ByteReader& packet) {
  uint8_t length_flags = packet.u8();
  if (length_flags & error_correction_present) {
    if (length_flags != two_error_correction_bytes) return std::nullopt;
    packet.skip(2);
    length_flags = packet.u8();
  }
  PacketHeader header{};
  header.has_several_payloads = length_flags & several_payloads_flag;
  header.property_flags = packet.u8();
  header.length = read_field(packet, length_flags >> packet_length_type_shift);
  read_field(packet, length_flags >> sequence_type_shift);
  header.padding = read_field_or_zero(packet, length_flags >> padding_type_shift);
  header.send_time_ms = packet.u32le();
  packet.skip(2);  // duration
  return packet.ok() ? std::optional(header) : std::nullopt;
}

bool Packet::open(Bytes bytes, size_t packet_size) {
  payloads_left_ = 0;
  ByteReader reader(bytes);
  const std::optional<PacketHeader> header = PacketHeader::parse(reader);
  if (!header) return false;
  header_ = *header;
  const uint8_t payload_flags = header_.has_several_payloads ? reader.u8() : 1;

  const size_t header_size = bytes.size() - reader.remaining();
  const size_t length = header_.length.value_or(packet_size);
  if (length < header_size || length > packet_size) return false;
  missing_ = length - std::min(length, bytes.size());
  rest_ = reader.take(length - header_size - missing_);
  if (!rest_.ok() || header_.padding > left()) return false;

  payloads_left_ = payload_flags & payload_count_mask;
  payload_length_type_ = payload_flags >> payload_length_type_shift;
  parse_front();
  return true;
}

void Packet::pop() {
  --payloads_left_;
  parse_front();
}

// The last payload may reach into the padding, but none may start there, nor behind the end of the file.
void Packet::parse_front() {
  if (left() == header_.padding || (missing_ != 0 && rest_.empty())) payloads_left_ = 0;
  front_ = !empty() && left() > header_.padding ? parse_payload() : std::nullopt;
  if (!front_ && missing_ != 0) payloads_left_ = 0;  // its header is cut
}

std::optional<Payload> Packet::parse_payload() {
  Payload payload;
  const uint8_t stream = rest_.u8();
  payload.stream_number = stream & ~key_frame_flag;
  payload.is_key = stream & key_frame_flag;
  read_field(rest_, header_.property_flags >> object_number_type_shift);
  payload.offset = read_field_or_zero(rest_, header_.property_flags >> offset_type_shift);
  const uint32_t replicated_size = read_field_or_zero(rest_, header_.property_flags);

  if (replicated_size == 0) {
    payload.kind = Payload::Kind::whole;
    payload.time_ms = header_.send_time_ms;
  } else if (replicated_size == compressed_marker) {
    payload.kind = Payload::Kind::compressed;
    payload.time_ms = std::exchange(payload.offset, 0);
    payload.delta_ms = rest_.u8();
  } else {
    payload.replicated = rest_.bytes(replicated_size);
    ByteReader replicated(payload.replicated);
    payload.object_size = replicated.u32le();
    payload.time_ms = replicated.u32le();
    if (!replicated.ok() || rest_.empty()) return std::nullopt;
  }

  const size_t length = header_.has_several_payloads ? read_field_or_zero(rest_, payload_length_type_)
                                                     : left() - std::min<size_t>(left(), header_.padding);
  if (!rest_.ok() || length > left() || (!header_.has_several_payloads && left() < header_.padding)) {
    return std::nullopt;
  }
  payload.is_cut = length > rest_.remaining();
  if (payload.is_cut && rest_.empty()) return std::nullopt;  // the file ends before its data
  payload.data = rest_.bytes(payload.is_cut ? rest_.remaining() : length);
  return payload;
}

}  // namespace vemo::asf
