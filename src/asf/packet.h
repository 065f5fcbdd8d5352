// The syntax of a data packet (ASF specification, section 5.2).
#pragma once

#include <cstdint>
#include <optional>

#include "common/bytes.h"

namespace vemo::asf {

// The error correction data and the payload parsing information.
struct PacketHeader {
  static std::optional<PacketHeader> parse(ByteReader& packet);

  bool has_byte_stream_numbers() const { return property_flags >> 6 == 1; }

  bool has_several_payloads;
  uint8_t property_flags;  // the widths of a payload header's fields
  std::optional<uint32_t> length;
  uint32_t padding;
  uint32_t send_time_ms;
};

struct Payload {
  enum class Kind {
    piece,       // of an object of `object_size` bytes, at `offset`
    whole,       // has no replicated data, and so is an object by itself
    compressed,  // a run of objects, each behind a size byte, `delta_ms` apart
  };

  Kind kind = Kind::piece;
  uint32_t stream_number = 0;
  bool is_key = false;
  uint32_t offset = 0;
  uint32_t object_size = 0;
  uint32_t time_ms = 0;
  uint32_t delta_ms = 0;
  Bytes replicated;
  Bytes data;
  bool is_cut = false;  // by the end of the file, which holds only `data`
};

// The payloads of one packet, as a queue. It refers to the caller's bytes.
class Packet {
 public:
  // False when the packet's header is corrupt. `bytes` holds fewer than `packet_size` where the file ends
  // inside the packet; the payload that the end cuts is the last.
  bool open(Bytes bytes, size_t packet_size);

  bool empty() const { return payloads_left_ == 0; }
  // Null when the payload is corrupt; it then stays in front.
  const Payload* front() const { return front_ ? &*front_ : nullptr; }
  void pop();

 private:
  size_t left() const { return rest_.remaining() + missing_; }
  void parse_front();
  std::optional<Payload> parse_payload();

  PacketHeader header_{};
  ByteReader rest_;     // behind the front payload, with the padding
  size_t missing_ = 0;  // bytes of the packet beyond the end of the file
  int payloads_left_ = 0;
  int payload_length_type_ = 0;
  std::optional<Payload> front_;
};

}  // namespace vemo::asf
