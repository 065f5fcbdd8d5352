/*
 * Recognises a codec by the start of a stream's first packet and gives the stream the matching
 * media type and handler. The other functions are building blocks for handlers: Vorbis comments,
 * clocks that turn a granule position into ticks, and a packet reader for streams without
 * dependent packets. The clocks divide by a rate that the header parsers store in the stream, so
 * the headers must be parsed first.
 */
#include "ogg/reader/handlers.h"

#include <string_view>

#include "common/units.h"
#include "common/vorbis_comment.h"

namespace vemo::ogg {
namespace {

struct Codec {
  std::string_view signature;
  std::string_view ogm_subtype;
  size_t least_length;
  zcmn_mt media_type;
  const zoggd_hdlr& handler;
};

constexpr size_t ogm_subtype_offset = 9;
// read_stream_header() consumes 17 + 8 + 8 + 4 + 4 + 4 + 8 = 53 bytes, which a packet of this size
// covers.
constexpr size_t ogm_header_size = 57;

constexpr Codec codecs[] = {
    {"\001vorbis", "", 8, ZCMN_MT_VORBIS, vorbis_handler},
    {"\200theora", "", 8, ZCMN_MT_THEORA, theora_handler},
    {"fLaC", "", 4, ZCMN_MT_FLAC, flac_handler},
    {"\177FLAC", "", 5, ZCMN_MT_FLAC, flac_handler},
    {"\001video", "XVID", ogm_header_size, ZCMN_MT_MPEG4, ogm_video_handler},
    {"\001video", "DIVX", ogm_header_size, ZCMN_MT_MPEG4, ogm_video_handler},
    {"\001video", "DX50", ogm_header_size, ZCMN_MT_MPEG4, ogm_video_handler},
    {"\001video", "H264", ogm_header_size, ZCMN_MT_H264, ogm_video_handler},
    {"\001video", "DIV3", ogm_header_size, ZCMN_MT_DIV3, ogm_video_handler},
    {"\001audio", "0055", ogm_header_size, ZCMN_MT_MP3, ogm_audio_handler},
    {"\001audio", "00ff", ogm_header_size, ZCMN_MT_AAC, ogm_audio_handler},
    {"\001audio", "2000", ogm_header_size, ZCMN_MT_AC3, ogm_audio_handler},
};

int to_ticks(int64_t count, uint32_t multiplier, uint32_t divisor, int64_t& time) {
  // `time` keeps its old value when there is no rate.
  if (divisor == 0) return ZOGGD_NOT_FOUND;
  // 88200 samples at a rate of 44100 make 88200 * ticks_per_second / 44100, or two seconds.
  time = rescale(count, ticks_per_second * multiplier, divisor);
  return ZOGGD_OK;
}

}  // namespace

bool identify_codec(zoggd_strm& stream, Bytes first_packet) {
  for (const Codec& codec : codecs) {
    if (first_packet.size() < codec.least_length || !has_text(first_packet, codec.signature)) continue;
    if (!codec.ogm_subtype.empty() && !has_text(first_packet, codec.ogm_subtype, ogm_subtype_offset)) {
      continue;
    }
    stream.audio.media_type = codec.media_type;
    stream.handler = codec.handler;
    return true;
  }
  return false;
}

int zoggd_parse_tag_vorbis(Bytes comments, TagBlock& tags) {
  const CommentResult result = parse_vorbis_comment(comments, CommentDialect::ogg, tags);
  // Only a missing list is an error, and it makes the FLAC header parser fail; other results count
  // as success.
  return result == CommentResult::no_list ? ZOGGD_NOT_FOUND : ZOGGD_OK;
}

int time_of_samples(const zoggd_strm& stream, int64_t samples, int64_t& time) {
  return to_ticks(samples, 1, stream.audio.sample_rate, time);
}

int time_of_frames(const zoggd_strm& stream, int64_t frames, int64_t& time) {
  return to_ticks(frames, stream.frame_clock.multiplier, stream.frame_clock.divisor, time);
}

int get_key_packet(zoggd_strm& stream, std::span<uint8_t> buffer, PacketInfo& packet) {
  packet.is_key = true;
  return zoggd_get_packet(*stream.pages, buffer, packet.length);
}

}  // namespace vemo::ogg
