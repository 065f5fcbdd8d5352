// Theora in Ogg (Theora specification, section 6.2 and appendix A).
#include "common/fixed_point.h"
#include "ogg/reader/handlers.h"

namespace vemo::ogg {
namespace {

// Header packets have the top bit set and data packets have it clear, so the first data packet
// falls through to the default case below.
enum PacketType : uint8_t { identification = 0x80, comment = 0x81, setup = 0x82 };

constexpr uint16_t known_version = 0x0302;

int parse_identification(zoggd_strm& stream, Bytes packet) {
  ByteReader fields(packet);
  fields.skip(7);  // the type and "theora"
  const uint16_t version = fields.u16be();
  fields.skip(5);  // the revision, and the size in macroblocks
  stream.video.width = fields.u24be();
  stream.video.height = fields.u24be();
  fields.skip(2);  // the picture's offset

  FrameClock& clock = stream.frame_clock;
  clock.divisor = fields.u32be();
  clock.multiplier = fields.u32be();
  // A whole number, rounded down: 30000 / 1001 gives 29. Times are computed from frame_clock
  // instead, which keeps the exact ratio.
  stream.video.frames_per_second = clock.multiplier ? clock.divisor / clock.multiplier : 0;
  fields.skip(7);  // the aspect ratio and the colour space
  stream.video.bytes_per_second = fields.u24be() / 8;
  // Of these 16 bits the top six are the quality, the next five the shift. Dropping the low five
  // and masking leaves the shift: 0x00C0 gives 6.
  clock.key_shift = fields.u16be() >> 5 & 31;
  stream.video.parsed = 1;
  return fields.ok() && version == known_version ? ZOGGD_OK : ZOGGD_UNSUPPORTED;
}

// The first packet is already in `headers`, so each round handles a packet before it reads the
// next.
int zoggd_theora_parse_hdr(zoggd_strm& stream, HeaderPackets& headers, TagBlock&) {
  bool has_setup = false;
  for (;;) {
    int result = ZOGGD_OK;
    switch (headers.type()) {
      case identification: result = parse_identification(stream, headers.packet()); break;
      case comment: break;
      case setup: has_setup = true; break;
      default: return has_setup ? ZOGGD_OK : ZOGGD_NOT_FOUND;
    }
    if (result == ZOGGD_OK) result = headers.read_head();
    if (result != ZOGGD_OK) return result;
  }
}

int64_t frames_since_key(const zoggd_strm& stream, int64_t granule) {
  return granule & low_mask(stream.frame_clock.key_shift);
}

// The high bits number the key frame, the low ones count the frames since. With a shift of 6,
// granule position 643 is 10 * 64 + 3, so frame 13.
int zoggd_theora_get_time(const zoggd_strm& stream, int64_t granule, int64_t& time) {
  const int64_t key_frame = granule >> stream.frame_clock.key_shift;
  return time_of_frames(stream, key_frame + frames_since_key(stream, granule), time);
}

int zoggd_theora_get_frm(zoggd_strm& stream, std::span<uint8_t> buffer, PacketInfo& packet) {
  // Must come before the read, which can move on to another page with another granule position.
  packet.is_key = frames_since_key(stream, zoggd_get_granule(*stream.pages)) == 0;
  return zoggd_get_packet(*stream.pages, buffer, packet.length);
}

}  // namespace

const zoggd_hdlr theora_handler{zoggd_theora_parse_hdr, zoggd_theora_get_time, zoggd_theora_get_frm};

}  // namespace vemo::ogg
