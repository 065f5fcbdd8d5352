// FLAC in Ogg (RFC 9639, section 10.1), and the older mapping whose first packet is "fLaC" alone.
#include <algorithm>
#include <array>
#include <string_view>

#include "common/flac_stream_info.h"
#include "ogg/reader/handlers.h"

namespace vemo::ogg {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view marker = "fLaC";
constexpr uint8_t last_block_flag = 0x80;
constexpr uint32_t default_sample_rate = 44100;

// `body` is shorter than the declared `length` when its packet was cut off.
struct Block {
  Bytes body;
  uint32_t length;
};

// Both lengths must match, so a block that was cut off is refused, which leaves the stream out.
int zoggd_flac_parse_streaminfo(zoggd_strm& stream, const Block& block, TagBlock&) {
  if (block.length != FlacStreamInfo::size || block.body.size() != block.length) return ZOGGD_NOT_FOUND;
  const FlacStreamInfo info = FlacStreamInfo::parse(block.body);
  stream.audio.buffer_size = info.frame_size_limit();
  // A stated rate of 0 would leave time_of_samples without a divisor.
  stream.audio.sample_rate = info.sample_rate ? info.sample_rate : default_sample_rate;
  stream.audio.channels = info.channels;
  stream.audio.bits = info.bits;
  stream.audio.parsed = 1;

  // The sv suffix keeps the zero bytes, so all 8 bytes are appended: 0x80 is the last-block flag
  // with type 0, and 0x22 the length of 34.
  constexpr auto native_head = "fLaC\x80\0\0\x22"sv;  // the marker, and the header of an only block
  stream.codec_data.clear();
  const bool kept = stream.codec_data.append(bytes_of(native_head)) && stream.codec_data.append(block.body);
  return kept ? ZOGGD_OK : ZOGGD_NO_MEMORY;
}

int zoggd_flac_parse_comment(zoggd_strm&, const Block& block, TagBlock& tags) {
  return zoggd_parse_tag_vorbis(block.body, tags);
}

int zoggd_flac_blk_skip(zoggd_strm&, const Block&, TagBlock&) { return ZOGGD_OK; }

// By block type.
constexpr std::array block_handlers = {
    zoggd_flac_parse_streaminfo,
    zoggd_flac_blk_skip,  // PADDING
    zoggd_flac_blk_skip,  // APPLICATION
    zoggd_flac_blk_skip,  // SEEKTABLE
    zoggd_flac_parse_comment,
    zoggd_flac_blk_skip,  // CUESHEET
    zoggd_flac_blk_skip,  // PICTURE
};

// On success `block` stands at the header of the first metadata block. In the older mapping that
// lies in the second packet, otherwise behind the first 13 bytes of the first packet.
int find_first_block(HeaderPackets& headers, ByteReader& block) {
  if (has_text(headers.packet(), marker)) {
    const int result = headers.read();
    block = ByteReader(headers.packet());
    return result;
  }
  block = ByteReader(headers.packet());
  block.skip(5);  // 0x7F "FLAC"
  const uint8_t major_version = block.u8();
  if (major_version == 0) return ZOGGD_UNSUPPORTED;
  block.skip(3);  // the minor version and the number of header packets
  return block.consume(marker) ? ZOGGD_OK : ZOGGD_NOT_FOUND;
}

// Takes one metadata block from each packet. Both ways out of the loop without an error leave
// `headers` on the first packet not handled here: an unknown type is found in that packet itself,
// and after the last block read_head() has already moved on to it.
int zoggd_flac_parse_hdr(zoggd_strm& stream, HeaderPackets& headers, TagBlock& tags) {
  ByteReader block;
  int result = find_first_block(headers, block);
  for (bool is_last = false; result == ZOGGD_OK && !is_last; block = ByteReader(headers.packet())) {
    const uint8_t flag_and_type = block.u8();
    // 0x84 gives type 4, a comment, and marks the last block; 0xFF, which starts an audio frame,
    // gives 127 and ends the headers.
    const size_t type = flag_and_type & ~last_block_flag;
    if (type >= block_handlers.size()) break;
    is_last = flag_and_type & last_block_flag;
    const uint32_t length = block.u24be();
    const Bytes body = block.bytes(std::min<size_t>(length, block.remaining()));
    result = block_handlers[type](stream, {body, length}, tags);
    if (result == ZOGGD_OK) result = headers.read_head();
  }
  return result;
}

constexpr auto zoggd_flac_get_time = time_of_samples;
// No FLAC frame needs an earlier one to be decoded.
constexpr auto zoggd_flac_get_frm = get_key_packet;

}  // namespace

const zoggd_hdlr flac_handler{zoggd_flac_parse_hdr, zoggd_flac_get_time, zoggd_flac_get_frm};

}  // namespace vemo::ogg
