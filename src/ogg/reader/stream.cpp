/*
 * Joins the page layer to the codec's handler. Header packets are read one by one, each with the
 * position it starts at, and granule positions become times through the handler. read_frame
 * fetches or measures a packet and enters key packets in the time index, from which seeks later
 * start.
 */
#include "ogg/reader/stream.h"

namespace vemo::ogg {

int HeaderPackets::read() {
  position_ = zoggd_get_pos(pages_);
  return zoggd_get_packet(pages_, buffer_, length_);
}

int HeaderPackets::read_head() {
  const int result = read();
  return result == ZOGGD_TOO_LONG ? ZOGGD_OK : result;
}

uint32_t zoggd_strm::kind() const {
  const zcmn_mt type = media_type();
  if (type >= ZCMN_MT_AUDIO_FIRST && type <= ZCMN_MT_AUDIO_UNKNOWN) return ZCMN_STREAM_AUDIO;
  if (type >= ZCMN_MT_VIDEO_FIRST && type <= ZCMN_MT_VIDEO_UNKNOWN) return ZCMN_STREAM_VIDEO;
  return ZCMN_STREAM_OTHER;
}

// The time stays 0 when the handler can give none.
int64_t zoggd_get_cur_time(const zoggd_strm& stream) {
  int64_t time = 0;
  stream.handler.get_time(stream, zoggd_get_granule(*stream.pages), time);
  return time;
}

int64_t zoggd_get_start_time(const zoggd_strm& stream) {
  int64_t time = 0;
  stream.handler.get_time(stream, zoggd_get_start_granule(*stream.pages), time);
  return time;
}

int read_frame(zoggd_strm& stream, std::span<uint8_t> buffer, uint32_t& length, int64_t* start,
               int64_t* end) {
  const zoggd_pos position = zoggd_get_pos(*stream.pages);
  if (start) *start = zoggd_get_start_time(stream);

  PacketInfo packet;
  // Without a buffer the packet is only measured: nothing is consumed, and is_key stays false, so
  // no index entry is made.
  const int result = buffer.data() ? stream.handler.get_frm(stream, buffer, packet)
                                   : zoggd_get_packet_size(*stream.pages, packet.length);
  length = packet.length;
  if (result != ZOGGD_OK) return result;
  if (start && buffer.data() && stream.pages->replacement_start) {
    stream.handler.get_time(stream, *stream.pages->replacement_start, *start);
  }

  // After an entry at 4 s the next is due past 6 s.
  if (packet.is_key && !stream.index_suspended && start && *start > stream.index.next_time()) {
    stream.index.add(*start, position);
  }
  if (end) *end = zoggd_get_cur_time(stream);
  return ZOGGD_OK;
}

}  // namespace vemo::ogg
