#pragma once

#include <cstdint>
#include <span>

#include "asf/description.h"
#include "asf/packet.h"
#include "common/file.h"

namespace vemo::asf {

// Where zwmfds_get_frm delivers to.
struct MediaObject {
  std::span<uint8_t> buffer;
  zwmfds_sample_info* sample_info = nullptr;
  uint32_t length = 0;
  int64_t time = 0;
};

// Reads the objects of one stream, through a file handle of its own. The int results are ZWMF_ codes.
class Stream {
 public:
  Stream(Description& file, StreamDescription& stream) : file_(file), stream_(stream) {}

  int open(const zcmn_mfal& table);

  int next_length(uint32_t& length);
  int read(MediaObject& object);

  // The rest is for seeking.
  const Description& file() const { return file_; }
  const StreamDescription& description() const { return stream_; }

  // Goes on with the packet at `position`, and forgets whatever was partly read.
  void move_to(int64_t position);
  // Moves on to the next payload that starts a key object.
  int zwmfds_find_key_payload(int64_t& time);
  // The send time, with the preroll, of the packet at `position`; 0 before the first packet.
  int zwmfd_crawl_get_ts(int64_t position, int64_t& time);
  // Whether a key object starts in the packet at `position`. Gives up when too many objects have been
  // counted.
  int zwmfd_crawl_fwd_keyfrm(int64_t position, uint32_t& object_starts, bool& found);

 private:
  int load_packet();
  bool read_at(int64_t position, std::span<uint8_t> bytes);

  template <typename Predicate>
  int find_payload(Predicate is_wanted, const Payload*& found);
  int find_next_part(const Payload*& payload, Bytes& part);
  void consume(const Payload& payload, Bytes part);
  void note_part(const Payload& payload, Bytes part, zwmfds_sample_info& info) const;

  bool starts_object(const Payload& payload) const {
    return payload.stream_number == stream_.number && payload.offset == 0;
  }
  bool is_key(const Payload& payload) const { return payload.is_key || stream_.is_audio(); }
  int64_t time_of(const Payload& payload) const {
    return file_.properties.without_preroll(payload.time_ms * ticks_per_millisecond);
  }

  void correct_index_times(int64_t file_size);

  Description& file_;
  StreamDescription& stream_;

  File source_;
  int64_t source_position_ = -1;  // -1 when not known
  int64_t data_end_ = 0;          // the Data Object's, or the file's where it was cut short
  int64_t next_packet_ = 0;
  Buffer<uint8_t> packet_bytes_;  // one packet, or what there is of the first
  Packet packet_;

  uint32_t assembled_ = 0;  // bytes of the current object
  struct {
    size_t bytes = 0;
    int objects = 0;
  } unpacked_;  // of the compressed payload in front
};

}  // namespace vemo::asf
