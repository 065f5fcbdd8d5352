#include "wma/packet_reader.h"

#include <cstring>

namespace vemo::wma {
namespace {

constexpr int packet_start = max_element_bytes;  // in the buffer
constexpr int buffer_slack = 8;                  // keeps reads at the end of a packet on their fast path
// A packet header starts with its sequence number. Versions 1 and 2 go on with the count of frames that start
// in the packet, version 3 with a flag for a packet that decoding can begin with and one further bit. The
// offset of the first frame follows.
constexpr int sequence_bits = 4;
constexpr int v2_offset_start = 8;
constexpr int v3_entry_flag = sequence_bits;
constexpr int v3_offset_start = 6;

uint32_t body_position(const StreamParams& stream) { return 8 * packet_start + zwmad_get_hdrbits(stream); }

uint32_t end_position(const PacketReader& reader, const StreamParams& stream) {
  return std::max<uint32_t>(8 * (packet_start + reader.received), body_position(stream));
}

void open_bits_at(PacketReader& reader, const StreamParams& stream, uint32_t position) {
  reader.bits = BitInput(reader.buffer.span(), position, end_position(reader, stream));
}

// Moves the unread bits so that they end where the body of a packet begins. Returns where they start.
uint32_t zwmad_zcmn_bsr_fill_code(PacketReader& reader, uint32_t body) {
  const int unread = reader.bits.available();
  if (unread <= 0 || unread > 8 * max_element_bytes) return body;
  const uint32_t start = body - unread;
  int width = 8 - static_cast<int>(start % 8);
  for (uint32_t byte = start / 8; byte < (body + 7) / 8; ++byte, width = 8) {
    reader.buffer[byte] = static_cast<uint8_t>(reader.bits.read(width));
  }
  return start;
}

// `word` has the header in its top bits.
PacketHeader parse_header(uint32_t word, const StreamParams& stream) {
  const int width = zwmad_get_hdrbits(stream);
  const auto field = [&](int start, int end) { return word << start >> (32 - (end - start)); };
  PacketHeader header;
  if (stream.version < 3) {
    header.frames = static_cast<int>(field(sequence_bits, v2_offset_start));
    header.offset = field(v2_offset_start, width);
  } else {
    header.is_entry = field(v3_entry_flag, v3_entry_flag + 1);
    header.offset = field(v3_offset_start, width);
  }
  const int body_bits = stream.packet_bits - width;
  if (static_cast<int>(header.offset) > body_bits - (stream.version == 3)) header.frames = 0;
  return header;
}

Attached accept_header(PacketReader& reader, const StreamParams& stream) {
  const int width = zwmad_get_hdrbits(stream);
  // The header's last byte is shared by the carried bits and the body.
  uint8_t& shared = reader.buffer[packet_start + width / 8];
  if (const uint32_t body_bits = low_mask(-width & 7); body_bits != 0) {
    shared = (shared & ~body_bits) | (reader.header_word & body_bits);
  }
  const uint32_t word = reader.header_word << (-width & 24);
  reader.unvisited = parse_header(word, stream);

  const int sequence = static_cast<int>(word >> (32 - sequence_bits));
  const bool is_next = !reader.sequence || sequence == ((*reader.sequence + 1) & 15);
  reader.sequence = sequence;
  return is_next ? Attached::in_order : Attached::after_loss;
}

}  // namespace

int zwmad_get_hdrbits(const StreamParams& stream) {
  if (!stream.superframes) return 0;
  return stream.hdr_off_bits + (stream.version == 3 ? 6 : 11);
}

Status zwmad_bsr_init(PacketReader& reader, const StreamParams& stream) {
  if (reader.buffer.empty() && !reader.buffer.allocate(packet_start + stream.block_align + buffer_slack)) {
    return Status::no_memory;
  }
  reader.received = stream.block_align;
  zwmad_bsr_sup_pktloss(reader);
  return Status::ok;
}

int bytes_wanted(const PacketReader& reader, const StreamParams& stream) {
  return stream.block_align - reader.received % stream.block_align;
}

Attached zwmad_bsr_attch(PacketReader& reader, const StreamParams& stream, Bytes piece) {
  const int header_bytes = (zwmad_get_hdrbits(stream) + 7) / 8;
  if (stream.superframes && (header_bytes > 4 || stream.block_align < 4)) return Attached::unusable;

  uint32_t position = reader.bits.position();
  if (reader.received == stream.block_align) {
    position = zwmad_zcmn_bsr_fill_code(reader, body_position(stream));
    reader.received = 0;
    reader.unvisited = stream.superframes ? std::nullopt : std::optional(PacketHeader());
  }

  Attached result = Attached::in_order;
  for (; !piece.empty() && reader.received < header_bytes; piece = piece.subspan(1)) {
    reader.header_word = reader.header_word << 8 | piece[0];
    if (++reader.received == header_bytes) result = accept_header(reader, stream);
  }
  std::memcpy(&reader.buffer[packet_start + reader.received], piece.data(), piece.size());
  reader.received += static_cast<int>(piece.size());
  open_bits_at(reader, stream, position);
  return result;
}

void zwmad_bsr_sup_pktloss(PacketReader& reader) {
  reader.bits = BitInput();
  reader.sequence.reset();
  reader.unvisited.reset();
}

Status seek_first_frame(PacketReader& reader, const StreamParams& stream, bool needs_entry, int& frames) {
  const uint32_t end = end_position(reader, stream);
  if (reader.unvisited) {
    const PacketHeader header = *reader.unvisited;
    const uint32_t first_frame = body_position(stream) + header.offset;
    if (header.frames > 0 && (header.is_entry || !needs_entry) && first_frame <= end) {
      open_bits_at(reader, stream, first_frame);
      reader.unvisited.reset();
      frames = header.frames;
      return Status::ok;
    }
  }
  open_bits_at(reader, stream, end);
  return Status::need_input;
}

}  // namespace vemo::wma
