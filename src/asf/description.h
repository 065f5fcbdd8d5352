// What the objects around the data packets say about a file. Times are in ticks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "common/fixed_point.h"
#include "common/memory.h"
#include "common/tag_block.h"
#include "common/units.h"
#include "vemo/asf.h"

namespace vemo::asf {

// For the unsigned 64-bit sizes and times of a file.
constexpr int64_t clamp_to_signed(uint64_t value) {
  return static_cast<int64_t>(std::min<uint64_t>(value, INT64_MAX));
}

struct FileProperties {
  int64_t duration() const { return without_preroll(play_duration); }
  int64_t without_preroll(int64_t time) const { return std::max<int64_t>(time - preroll, 0); }

  int64_t file_size = 0;
  int64_t play_duration = 0;
  int64_t preroll = 0;
  uint32_t packet_size = 0;
};

// The packets of the Data Object.
struct PacketRange {
  static constexpr int64_t object_header_size = 50;

  bool contains(int64_t position) const { return position >= begin && position < end; }

  int64_t begin = 0;
  int64_t end = 0;
  uint32_t count = 0;
};

struct AudioFormat {
  uint32_t channels = 0;
  uint32_t sample_rate = 0;
  uint32_t bytes_per_second = 0;
  uint32_t block_align = 0;
  uint32_t bits = 0;
};

struct VideoFormat {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bit_count = 0;
};

// Zeros where a stream has no Extended Stream Properties Object.
struct ExtendedProperties {
  uint32_t stream_number = 0;
  uint32_t bit_rate = 0;
  uint32_t max_object_size = 0;
  uint32_t language_index = 0;
  uint32_t bytes_after_sample_id = 0;  // in the replicated data of a payload
  int64_t time_per_object = 0;
  uint32_t name_length = 0;
  Buffer<uint8_t> name;  // UTF-16LE, then two zero bytes
};

struct zwmfd_idx_entry {
  int64_t offset;  // of the packet
  int64_t time;
  uint32_t packet;
};

struct StreamDescription {
  bool is_audio() const { return kind == ZCMN_STREAM_AUDIO; }
  bool is_video() const { return kind == ZCMN_STREAM_VIDEO; }

  uint32_t number = 0;  // by which the payloads name the stream
  uint32_t kind = ZCMN_STREAM_OTHER;
  uint32_t format = 0;
  uint32_t language = 0;
  AudioFormat audio;
  VideoFormat video;
  Buffer<uint8_t> codec_data;
  ExtendedProperties extended;
  Buffer<zwmfd_idx_entry> index;
};

// A zwmfd_protection_info that owns its bytes.
struct Protection : zwmfd_protection_info {
  Protection() : zwmfd_protection_info() {}

  bool is_protected() const { return flags != 0 || has_encrypted_stream; }

  bool has_encrypted_stream = false;
  struct {
    Buffer<uint8_t> secret_data, key_id, license_url, extended_data, system_data;
  } storage;
};

struct Tags : TagBlock {
  bool present = false;
};

struct Description {
  std::span<StreamDescription> streams() { return std::span(slots).first(stream_count); }
  bool is_lone_audio() const { return stream_count == 1 && slots[0].is_audio(); }

  int32_t count_of(uint32_t kind) const {
    return static_cast<int32_t>(std::ranges::count(slots, kind, &StreamDescription::kind));
  }

  int64_t packet_offset(int64_t packet) const {
    return saturating_add(packets.begin, rescale(packet, properties.packet_size, 1));
  }

  FileProperties properties;
  PacketRange packets;
  std::array<StreamDescription, ZWMF_MAX_STREAMS> slots;
  size_t stream_count = 0;
  Tags tags;
  Protection protection;

  bool has_index = false;
  size_t index_owner = 0;          // the last video stream, or the first stream
  bool index_starts_late = false;  // its first entry is not the first packet, and its times await correction
};

}  // namespace vemo::asf
