#include "asf/stream.h"

#include <algorithm>
#include <utility>

#include "asf/header.h"

namespace vemo::asf {
namespace {

constexpr size_t sample_id_size = 8;
constexpr size_t send_time_probe_size = 32;
constexpr uint32_t max_object_starts = 1023;

// All of these are read-only; the upper bits are hints to the file layer.
int32_t open_mode(const Description& file, const StreamDescription& stream) {
  constexpr int32_t interleaved = 2;
  constexpr int32_t video = 4;
  if (stream.is_video()) return interleaved | video;
  return stream.is_audio() && file.count_of(ZCMN_STREAM_VIDEO) == 0 ? ZCMN_MFAL_READ : interleaved;
}

}  // namespace

int Stream::open(const zcmn_mfal& table) {
  if (!source_.open(table, open_mode(file_, stream_))) return ZWMF_READ_FAILED;
  if (read_header_size(source_) == 0) return ZWMF_MALFORMED;
  const int64_t file_size = source_.size().value_or(0);
  data_end_ = std::min(file_.packets.end, file_size);
  const int64_t held = std::max<int64_t>(data_end_ - file_.packets.begin, 0);
  if (!packet_bytes_.allocate(std::min<int64_t>(file_.properties.packet_size, held))) return ZWMF_NO_MEMORY;
  if (!stream_.index.empty() && std::exchange(file_.index_starts_late, false)) correct_index_times(file_size);
  move_to(file_.packets.begin);
  return ZWMF_OK;
}

// An index that starts late counts its times from its first key frame.
void Stream::correct_index_times(int64_t file_size) {
  if (stream_.index.size() < 2) return;
  move_to(stream_.index[1].offset);
  uint32_t length = 0;
  Buffer<uint8_t> buffer;
  if (next_length(length) != ZWMF_OK || length > file_size || !buffer.allocate(length)) return;
  MediaObject first{buffer};
  if (read(first) != ZWMF_OK) return;
  for (zwmfd_idx_entry& entry : stream_.index.span().subspan(1)) {
    entry.time = saturating_add(entry.time, first.time);
  }
}

// --- Packets ---

void Stream::move_to(int64_t position) {
  next_packet_ = position;
  packet_ = {};
  assembled_ = 0;
  unpacked_ = {};
}

bool Stream::read_at(int64_t position, std::span<uint8_t> bytes) {
  const bool ok = (position == source_position_ || source_.seek(position)) && source_.read_exactly(bytes);
  source_position_ = ok ? position + std::ssize(bytes) : -1;
  return ok;
}

// A file that was cut ends where it ends: its last packet gives what it holds.
int Stream::load_packet() {
  if (next_packet_ < file_.packets.begin || next_packet_ >= data_end_) return ZWMF_END;
  const std::span<uint8_t> bytes =
      packet_bytes_.span().first(std::min<int64_t>(packet_bytes_.size(), data_end_ - next_packet_));
  if (!read_at(next_packet_, bytes)) return ZWMF_READ_FAILED;
  if (!packet_.open(bytes, file_.properties.packet_size)) {
    return bytes.size() < file_.properties.packet_size ? ZWMF_END : ZWMF_MALFORMED;
  }
  next_packet_ = source_position_;
  return ZWMF_OK;
}

// Passes over payloads until a wanted one is in front.
template <typename Predicate>
int Stream::find_payload(Predicate is_wanted, const Payload*& found) {
  for (;; packet_.pop()) {
    while (packet_.empty()) {
      if (const int result = load_packet(); result != ZWMF_OK) return result;
    }
    found = packet_.front();
    if (!found) return ZWMF_MALFORMED;
    if (is_wanted(*found)) return ZWMF_OK;
  }
}

// --- Objects ---

// The next bytes that start an object or continue the current one.
int Stream::find_next_part(const Payload*& payload, Bytes& part) {
  const auto is_usable = [this](const Payload& candidate) {
    if (candidate.stream_number != stream_.number) return false;
    if (candidate.kind == Payload::Kind::piece)
      return candidate.offset == 0 || candidate.offset == assembled_;
    return candidate.kind == Payload::Kind::whole || !candidate.data.empty();
  };
  if (const int result = find_payload(is_usable, payload); result != ZWMF_OK) return result;
  part = payload->data;
  if (payload->kind != Payload::Kind::compressed) return ZWMF_OK;
  ByteReader objects(part.subspan(unpacked_.bytes));
  const size_t size = objects.u8();
  part = objects.bytes(payload->is_cut ? std::min(size, objects.remaining()) : size);
  return objects.ok() ? ZWMF_OK : ZWMF_MALFORMED;
}

void Stream::consume(const Payload& payload, Bytes part) {
  if (payload.kind == Payload::Kind::compressed) {
    unpacked_.bytes += 1 + part.size();
    ++unpacked_.objects;
    if (unpacked_.bytes < payload.data.size()) return;
  }
  unpacked_ = {};
  packet_.pop();
}

void Stream::note_part(const Payload& payload, Bytes part, zwmfds_sample_info& info) const {
  if (assembled_ == 0 && info.piece_count != 0) info = {};  // an unfinished object is dropped
  if (info.piece_count < ZWMF_MAX_PIECES) info.piece_size[info.piece_count++] = part.size();

  const uint64_t from_end = uint64_t{stream_.extended.bytes_after_sample_id} + sample_id_size;
  if ((file_.protection.flags & ZWMF_HAS_PROTECTION_SYSTEM) && from_end <= payload.replicated.size()) {
    std::copy_n(payload.replicated.last(from_end).begin(), sample_id_size, info.sample_id);
    info.sample_id_length = sample_id_size;
  }
}

int Stream::next_length(uint32_t& length) {
  const Payload* payload = nullptr;
  Bytes part;
  if (const int result = find_next_part(payload, part); result != ZWMF_OK) return result;
  length = payload->kind == Payload::Kind::piece ? payload->object_size : part.size();
  return ZWMF_OK;
}

int Stream::read(MediaObject& object) {
  for (bool is_complete = false; !is_complete;) {
    const Payload* payload = nullptr;
    Bytes part;
    if (const int result = find_next_part(payload, part); result != ZWMF_OK) return result;
    const bool is_piece = payload->kind == Payload::Kind::piece;
    if (!is_piece || payload->offset == 0) assembled_ = 0;
    if (uint64_t{assembled_} + part.size() > object.buffer.size()) return ZWMF_TOO_SMALL;

    if (object.sample_info) note_part(*payload, part, *object.sample_info);
    std::ranges::copy(part, object.buffer.subspan(assembled_).begin());
    assembled_ += part.size();
    object.time = time_of(*payload) + unpacked_.objects * ticks_per_millisecond * payload->delta_ms;
    is_complete = !is_piece || assembled_ == payload->object_size || payload->is_cut;
    consume(*payload, part);
  }
  object.length = std::exchange(assembled_, 0);
  return ZWMF_OK;
}

// --- Probes ---

int Stream::zwmfds_find_key_payload(int64_t& time) {
  const Payload* key = nullptr;
  const int result =
      find_payload([this](const Payload& payload) { return starts_object(payload) && is_key(payload); }, key);
  if (result == ZWMF_OK) time = time_of(*key);
  return result;
}

int Stream::zwmfd_crawl_get_ts(int64_t position, int64_t& time) {
  time = 0;
  if (position >= data_end_) return ZWMF_END;
  if (position < file_.packets.begin) return ZWMF_OK;
  uint8_t probe[send_time_probe_size];
  // A packet header cut by the end of a file ends its data, as in load_packet.
  const std::span start =
      std::span(probe).first(std::min<int64_t>(send_time_probe_size, data_end_ - position));
  if (!read_at(position, start)) return ZWMF_READ_FAILED;
  ByteReader reader(start);
  const std::optional<PacketHeader> header = PacketHeader::parse(reader);
  if (!header && start.size() < send_time_probe_size) return ZWMF_END;
  if (!header || !header->has_byte_stream_numbers()) return ZWMF_MALFORMED;
  time = header->send_time_ms * ticks_per_millisecond;
  return ZWMF_OK;
}

int Stream::zwmfd_crawl_fwd_keyfrm(int64_t position, uint32_t& object_starts, bool& found) {
  found = false;
  move_to(position);
  if (const int result = load_packet(); result != ZWMF_OK) return result;
  for (; !packet_.empty() && !found; packet_.pop()) {
    const Payload* payload = packet_.front();
    if (!payload) return ZWMF_MALFORMED;
    if (!starts_object(*payload)) continue;
    if (++object_starts > max_object_starts) return ZWMF_NO_INDEX;
    found = is_key(*payload);
  }
  return ZWMF_OK;
}

}  // namespace vemo::asf
