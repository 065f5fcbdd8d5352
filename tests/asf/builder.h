// Writing ASF files with the features that no muxer at hand has.
#pragma once

#include <string_view>
#include <vector>

#include "support/byte_builder.h"
#include "vemo/asf.h"

namespace vemo::test {

// AsfFile states this as both the smallest and the largest packet size, so a packet of another
// length would shift all those after it.
inline constexpr size_t packet_size = 64;
// Added to payload times by Piece and compressed(): a test's 500 is stored as 1500.
inline constexpr uint32_t preroll_ms = 1000;
inline constexpr uint32_t duration_ms = 10'000;
inline constexpr uint8_t key_frame = 0x80;  // with a stream number

inline ByteBuilder guid(const uint8_t* table) { return ByteBuilder().append({table, 16}); }

inline ByteBuilder object(const uint8_t* type, Bytes body) {
  // The size counts the 16-byte GUID and its own 8 bytes, so an empty body gives 24.
  return guid(type).u64le(24 + body.size()).append(body);
}

// With its terminator.
inline ByteBuilder utf16(std::string_view text) {
  ByteBuilder bytes;
  // Each char becomes one code unit, which is right for ASCII only; "T" takes 4 bytes with the
  // terminator.
  for (const char character : text) bytes.u16le(character);
  return bytes.u16le(0);
}

// 100 bytes for each 0.1 s.
inline ByteBuilder wave_format(uint32_t tag = 0x161, std::string_view extra = "") {
  return ByteBuilder()
      .u16le(tag)
      .u16le(2)
      .u32le(44100)
      .u32le(1000)
      .u16le(100)
      .u16le(16)
      .u16le(extra.size())
      .text(extra);
}

inline ByteBuilder video_format(std::string_view code = "WMV2", std::string_view extra = "") {
  // The code sits at offset 27, and 51 bytes come before the extra data.
  return ByteBuilder().u32le(320).u32le(240).fill(17).u16le(24).text(code).fill(20).text(extra);
}

inline ByteBuilder stream_properties(const uint8_t* type, uint32_t flags, Bytes format) {
  // The low 7 bits of flags are the stream number and the top bit marks encrypted content, so
  // 0x8001 is an encrypted stream 1.
  return object(ZWMF_GUID_STRM_PROP,
                guid(type).fill(24).u32le(format.size()).u32le(0).u16le(flags).fill(4).append(format));
}

inline ByteBuilder audio_stream(uint32_t number = 1, Bytes format = wave_format()) {
  return stream_properties(ZWMF_GUID_MEDIA_AUDIO, number, format);
}

inline ByteBuilder video_stream(uint32_t number = 1, Bytes format = video_format()) {
  return stream_properties(ZWMF_GUID_MEDIA_VIDEO, number, format);
}

struct Extended {
  uint32_t number = 1;
  uint32_t max_object_size = 0;
  uint32_t language = 0;
  uint64_t time_per_frame = 0;
  // Only the stated counts of names and payload extension systems; the entries themselves must be
  // put in tail.
  int names = 0;
  int systems = 0;
  ByteBuilder tail;

  ByteBuilder bytes() const {
    ByteBuilder body = ByteBuilder().fill(16).u32le(80'000).fill(20).u32le(max_object_size).fill(4);
    body.u16le(number).u16le(language).u64le(time_per_frame).u16le(names).u16le(systems);
    return object(ZWMF_GUID_EXT_STRM_PROP, body.append(tail));
  }
};

inline ByteBuilder header_extension(Bytes objects) {
  return object(ZWMF_GUID_HDR_EXTENSION, ByteBuilder().fill(18).u32le(objects.size()).append(objects));
}

// An entry for each second.
inline ByteBuilder simple_index(const std::vector<uint32_t>& packets) {
  // The interval is in units of 100 ns, so 10'000'000 is one second.
  ByteBuilder body = ByteBuilder().fill(16).u64le(10'000'000).u32le(1).u32le(packets.size());
  for (const uint32_t packet : packets) body.u32le(packet).u16le(1);
  return object(ZWMF_GUID_SIMPLE_INDEX, body);
}

// A payload for packet(). Times are given without the preroll.
struct Piece {
  uint8_t stream = 1;
  int32_t time_ms = 0;
  std::string_view data;
  uint32_t offset = 0;
  // A piece is a whole object unless this says more. A fragment needs it, together with its
  // offset.
  size_t object_size = data.size();
  std::string_view extension = "";

  ByteBuilder bytes() const {
    // 16 bytes come before the data: stream, object number 0, a 4-byte offset, the replicated
    // length, 8 replicated bytes and the data length.
    ByteBuilder payload = ByteBuilder().u8(stream).u8(0).u32le(offset).u8(8 + extension.size());
    return payload.u32le(object_size).u32le(preroll_ms + time_ms).text(extension).u8(data.size()).text(data);
  }
};

inline ByteBuilder compressed(uint32_t time_ms, uint8_t delta_ms, std::string_view data) {
  // A replicated length of 1 marks the compressed form. The offset field then holds the time, and
  // the one replicated byte is the step from each object to the next.
  return ByteBuilder().u8(1).u8(0).u32le(preroll_ms + time_ms).u8(1).u8(delta_ms).u8(data.size()).text(data);
}

// The start may not exceed packet_size, as the unsigned difference would wrap.
inline ByteBuilder padded(ByteBuilder start) { return start.fill(packet_size - start.size()); }

inline ByteBuilder packet(const std::vector<ByteBuilder>& payloads, uint32_t send_time_ms = 0) {
  // 0x82 announces two bytes of error correction data, 0x01 several payloads, and 0x5D the field
  // widths that Piece and compressed() write. With the count this makes 12 bytes, so a lone Piece
  // has its data at 28.
  ByteBuilder bytes = ByteBuilder().u8(0x82).u16le(0).u8(0x01).u8(0x5D).u32le(send_time_ms).u16le(0);
  bytes.u8(0x40 | payloads.size());
  for (const ByteBuilder& payload : payloads) bytes.append(payload);
  return padded(bytes);
}

inline ByteBuilder packet(const Piece& piece) { return packet({piece.bytes()}, std::max(piece.time_ms, 0)); }

struct AsfFile {
  ByteBuilder objects = audio_stream();
  std::vector<ByteBuilder> packets;
  ByteBuilder trailer;
  uint64_t packet_count = packets.size();  // as the header states it
  uint64_t play_ms = preroll_ms + duration_ms;

  ByteBuilder bytes() const {
    ByteBuilder properties = ByteBuilder().fill(40).u64le(play_ms * 10'000).fill(8);
    properties.u64le(preroll_ms).u32le(2).u32le(packet_size).u32le(packet_size).u32le(0);
    ByteBuilder file = object(
        ZWMF_GUID_HDR, ByteBuilder().fill(6).append(object(ZWMF_GUID_FILE_PROP, properties)).append(objects));
    // The 50 bytes are the object's own header. The size follows packet_count, so overriding that
    // moves the stated end as well.
    file.append(guid(ZWMF_GUID_DATA))
        .u64le(50 + packet_count * packet_size)
        .fill(16)
        .u64le(packet_count)
        .fill(2);
    for (const ByteBuilder& bytes : packets) file.append(bytes);
    return file.append(trailer);
  }
};

}  // namespace vemo::test
