// Vorbis in Ogg (Vorbis I, section 4.2 and appendix A).
#include <algorithm>

#include "ogg/reader/handlers.h"

namespace vemo::ogg {
namespace {

// Header types are odd, while an audio packet has its lowest bit clear, so the first audio packet
// reaches the default case below.
enum PacketType : uint8_t { identification = 1, comment = 3, setup = 5 };

ByteReader after_signature(Bytes packet) {
  ByteReader fields(packet);
  fields.skip(1 + std::string_view("vorbis").size());
  return fields;
}

int keep_for_decoder(zoggd_strm& stream, Bytes packet) {
  return stream.codec_data.append(packet) ? ZOGGD_OK : ZOGGD_NO_MEMORY;
}

int parse_identification(zoggd_strm& stream, Bytes packet) {
  ByteReader fields = after_signature(packet);
  const uint32_t version = fields.u32le();
  stream.audio.channels = fields.u8();
  stream.audio.sample_rate = fields.u32le();
  fields.skip(4);  // the maximum bit rate
  // The nominal bit rate is signed, and a negative one counts as unknown: 0xFFFFFFFF becomes -1
  // and gives 0, while 128000 gives 16000.
  stream.audio.bytes_per_second = std::max(static_cast<int32_t>(fields.u32le()), 0) / 8;
  stream.audio.bits = 16;
  stream.audio.parsed = 1;
  if (!fields.ok() || version != 0) return ZOGGD_UNSUPPORTED;
  // codec_data must begin with the identification packet, so whatever was gathered before is
  // dropped, also when a second such packet turns up.
  stream.codec_data.clear();
  return keep_for_decoder(stream, packet);
}

int zoggd_vorb_parse_hdr(zoggd_strm& stream, HeaderPackets& headers, TagBlock& tags) {
  bool has_setup = false;
  for (;;) {
    int result = ZOGGD_OK;
    switch (headers.type()) {
      case identification: result = parse_identification(stream, headers.packet()); break;
      // The tag parser gets only what follows the type and signature. The comment packet is not
      // kept in codec_data.
      case comment: result = zoggd_parse_tag_vorbis(after_signature(headers.packet()).rest(), tags); break;
      case setup:
        has_setup = true;
        // Appended whole, type byte included, directly behind the identification packet with no
        // length between them.
        result = keep_for_decoder(stream, headers.packet());
        break;
      default: return has_setup ? ZOGGD_OK : ZOGGD_UNSUPPORTED;
    }
    if (result == ZOGGD_OK) result = headers.read_head();
    if (result != ZOGGD_OK) return result;
  }
}

constexpr auto zoggd_vorb_get_time = time_of_samples;
constexpr auto zoggd_vorb_get_frm = get_key_packet;

}  // namespace

const zoggd_hdlr vorbis_handler{zoggd_vorb_parse_hdr, zoggd_vorb_get_time, zoggd_vorb_get_frm};

}  // namespace vemo::ogg
