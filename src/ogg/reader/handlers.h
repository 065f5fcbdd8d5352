// What differs from codec to codec: the headers, the clock and the key packets.
#pragma once

#include <cstdint>
#include <span>

#include "common/bytes.h"
#include "ogg/reader/stream.h"

namespace vemo::ogg {

extern const zoggd_hdlr vorbis_handler;
extern const zoggd_hdlr flac_handler;
extern const zoggd_hdlr theora_handler;
extern const zoggd_hdlr ogm_video_handler;
extern const zoggd_hdlr ogm_audio_handler;

// Sets the media type and the handler by a stream's first packet; false when the codec is unknown.
bool identify_codec(zoggd_strm& stream, Bytes first_packet);

// `comments` starts at the length of the vendor string.
int zoggd_parse_tag_vorbis(Bytes comments, TagBlock& tags);

// For streams whose granule position counts samples, and frames.
int time_of_samples(const zoggd_strm& stream, int64_t samples, int64_t& time);
int time_of_frames(const zoggd_strm& stream, int64_t frames, int64_t& time);

// For streams that have only key packets.
int get_key_packet(zoggd_strm& stream, std::span<uint8_t> buffer, PacketInfo& packet);

}  // namespace vemo::ogg
