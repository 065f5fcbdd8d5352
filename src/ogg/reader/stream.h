// One logical stream, and what its codec's handler does for it.
#pragma once

#include <cstdint>
#include <span>

#include "common/bytes.h"
#include "common/memory.h"
#include "common/tag_block.h"
#include "ogg/reader/pages.h"
#include "ogg/reader/time_index.h"

namespace vemo::ogg {

struct zoggd_strm;

// The packets at the start of a stream, one at a time. What does not fit the buffer is cut off.
class HeaderPackets {
 public:
  static constexpr size_t buffer_size = 255 * 255;

  HeaderPackets(zoggd_ctl& pages, std::span<uint8_t> buffer) : pages_(pages), buffer_(buffer) {}

  // The result of the page layer.
  int read();
  // The same, with a packet that was cut off counting as read.
  int read_head();

  Bytes packet() const { return buffer_.first(length_); }
  // The packet's first byte; an empty packet counts as data, as 0 does.
  uint8_t type() const { return length_ ? buffer_[0] : 0; }
  const zoggd_pos& position() const { return position_; }

 private:
  zoggd_ctl& pages_;
  std::span<uint8_t> buffer_;
  uint32_t length_ = 0;
  zoggd_pos position_;
};

struct PacketInfo {
  uint32_t length = 0;
  bool is_key = false;
};

struct zoggd_hdlr {
  // Starts on the stream's first packet, and ends on its first data packet.
  int (*parse_hdr)(zoggd_strm& stream, HeaderPackets& headers, TagBlock& tags);
  // ZOGGD_NOT_FOUND, and no time, when the stream's rate is 0.
  int (*get_time)(const zoggd_strm& stream, int64_t granule, int64_t& time);
  int (*get_frm)(zoggd_strm& stream, std::span<uint8_t> buffer, PacketInfo& packet);
};

// A video frame lasts multiplier / divisor seconds.
struct FrameClock {
  uint32_t multiplier = 0;
  uint32_t divisor = 0;
  int key_shift = 0;  // Theora: the low bits of a granule position that count the frames since the key frame
};

struct zoggd_strm {
  zoggd_hdlr handler{};
  union {  // word for word the same types, so either may be read
    zoggds_vid_info video{};
    zoggds_aud_info audio;
  };
  FrameClock frame_clock;
  Vector<uint8_t> codec_data;
  int64_t duration = 0;
  int64_t data_end = 0;  // of the file's pages; seeks take what lies beyond as the end

  OwnedPages pages;
  TimeIndex index;
  bool index_suspended = false;  // reading has jumped beyond the index, which must stay without a gap

  zcmn_mt media_type() const { return audio.media_type; }
  // ZCMN_STREAM_...
  uint32_t kind() const;
};

// The time of the page on which the stream stands.
int64_t zoggd_get_cur_time(const zoggd_strm& stream);
// The time at which the audio of the next packet starts.
int64_t zoggd_get_start_time(const zoggd_strm& stream);

// Reads a packet through the handler and keeps the index up; see zoggds_get_frm.
int read_frame(zoggd_strm& stream, std::span<uint8_t> buffer, uint32_t& length, int64_t* start, int64_t* end);

}  // namespace vemo::ogg
