// OGM: video and audio of other formats in Ogg, with one stream header for both.
#include <algorithm>
#include <array>

#include "common/units.h"
#include "ogg/reader/handlers.h"

namespace vemo::ogg {
namespace {

enum PacketType : uint8_t { stream_header = 1, comment = 3 };

constexpr int64_t default_time_unit = ticks_per_second / 25;

struct StreamHeader {
  int64_t time_unit;  // in ticks
  uint64_t samples_per_unit;
  uint32_t buffer_size;
  uint32_t bits;
  ByteReader rest;  // differs between video and audio
};

// Checks nothing itself: parse_headers tests `rest` before a field is used.
StreamHeader read_stream_header(Bytes packet) {
  ByteReader fields(packet);
  StreamHeader header;
  fields.skip(17);  // the packet type, the stream's type and subtype, and the header's size
  header.time_unit = static_cast<int64_t>(fields.u64le());
  header.samples_per_unit = fields.u64le();
  fields.skip(4);  // the default length
  header.buffer_size = fields.u32le();
  header.bits = fields.u32le();
  header.rest = fields.take(8);
  return header;
}

void describe_video(zoggd_strm& stream, StreamHeader& header) {
  constexpr uint32_t clock_scale = 100;  // keeps two decimals of the frame rate
  // Only the low 32 bits count. Zero or a negative value gives way to the default, which also
  // keeps the divisions below from dividing by zero.
  const auto stated_unit = static_cast<int32_t>(header.time_unit);
  const int64_t unit = stated_unit > 0 ? stated_unit : default_time_unit;
  // At 12.5 frames a second the divisor is 1250, so 25 frames last 25 * 100 / 1250 = 2 seconds,
  // while frames_per_second is cut to 12.
  stream.frame_clock = {clock_scale, static_cast<uint32_t>(clock_scale * ticks_per_second / unit)};
  stream.video.frames_per_second = static_cast<uint32_t>(ticks_per_second / unit);
  stream.video.buffer_size = header.buffer_size;
  stream.video.width = header.rest.u32le();
  stream.video.height = header.rest.u32le();
  stream.video.parsed = 1;
}

void describe_audio(zoggd_strm& stream, StreamHeader& header) {
  const uint64_t unit = header.time_unit > 0 ? header.time_unit : default_time_unit;
  stream.audio.sample_rate = static_cast<uint32_t>(header.samples_per_unit * ticks_per_second / unit);
  stream.audio.buffer_size = header.buffer_size;
  stream.audio.bits = header.bits;
  stream.audio.channels = header.rest.u16le();
  header.rest.skip(2);  // the block alignment
  stream.audio.bytes_per_second = header.rest.u32le();
  stream.audio.parsed = 1;
}

// Ends at the first packet that is neither a stream header nor a comment, and leaves `headers`
// there. Comment packets are passed without reading their tags, and a repeated stream header
// replaces what the earlier one described.
int parse_headers(zoggd_strm& stream, HeaderPackets& headers, void (*describe)(zoggd_strm&, StreamHeader&)) {
  while (headers.type() == stream_header || headers.type() == comment) {
    if (headers.type() == stream_header) {
      StreamHeader header = read_stream_header(headers.packet());
      if (!header.rest.ok()) return ZOGGD_UNSUPPORTED;
      describe(stream, header);
    }
    if (const int result = headers.read_head(); result != ZOGGD_OK) return result;
  }
  return ZOGGD_OK;
}

int zoggd_vid_parse_hdr(zoggd_strm& stream, HeaderPackets& headers, TagBlock&) {
  return parse_headers(stream, headers, describe_video);
}

int zoggd_aud_parse_hdr(zoggd_strm& stream, HeaderPackets& headers, TagBlock&) {
  return parse_headers(stream, headers, describe_audio);
}

// A data packet starts with a byte of flags and up to two of duration. Other heads are left in place.
size_t head_size(uint8_t flags) {
  switch (flags) {
    case 0x88: return 3;
    case 0x48: return 2;
    case 0x08:
    case 0x00: return 1;
    default: return 0;
  }
}

// Only the low half counts, so 0x08, 0x48 and 0x88 mark key packets and 0x00 does not.
bool is_key(uint8_t flags) { return (flags & 0x0F) == 0x08; }

// Reads the first segment apart, to take the flags and drop the head, and the rest straight into
// `buffer`. A packet of 300 bytes with the flags 0x48 comes as segments of 255 and 45 bytes: 253
// are copied, 45 follow, and the length is 298.
int get_without_head(zoggd_strm& stream, std::span<uint8_t> buffer, PacketInfo& packet) {
  zoggd_ctl& pages = *stream.pages;
  std::array<uint8_t, full_segment> segment;
  uint32_t length = 0;
  packet = {};
  // An empty packet has no byte of flags, so it must leave before segment[0] is looked at.
  if (const int result = zoggd_get_seg(pages, segment, length); result != ZOGGD_OK || length == 0) {
    return result;
  }
  packet.is_key = is_key(segment[0]);

  // A packet of the single byte 0x88 is shorter than its head and gives an empty payload.
  const Bytes payload = Bytes(segment).first(length).subspan(std::min<size_t>(head_size(segment[0]), length));
  const size_t kept = std::min(payload.size(), buffer.size());
  std::copy_n(payload.begin(), kept, buffer.begin());
  // A segment below full_segment ends its packet, so reading on would take the next one. The call
  // is made even when `buffer` is full, as it also passes what is left of the packet.
  const int result =
      length == full_segment ? zoggd_get_packet(pages, buffer.subspan(kept), packet.length) : ZOGGD_OK;
  packet.length += kept;
  return kept < payload.size() ? ZOGGD_TOO_LONG : result;
}

constexpr auto zoggd_vid_get_time = time_of_frames;
constexpr auto zoggd_aud_get_time = time_of_samples;
constexpr auto zoggd_vid_get_frm = get_without_head;
constexpr auto zoggd_aud_get_frm = get_without_head;

}  // namespace

const zoggd_hdlr ogm_video_handler{zoggd_vid_parse_hdr, zoggd_vid_get_time, zoggd_vid_get_frm};
const zoggd_hdlr ogm_audio_handler{zoggd_aud_parse_hdr, zoggd_aud_get_time, zoggd_aud_get_frm};

}  // namespace vemo::ogg
