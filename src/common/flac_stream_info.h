// FLAC's STREAMINFO block (RFC 9639, section 8.2), as native and Ogg files carry it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"

namespace vemo {

struct FlacStreamInfo {
  static constexpr size_t size = 34;

  uint32_t min_block_size = 0;  // in samples
  uint32_t max_block_size = 0;
  uint32_t min_frame_size = 0;  // in bytes; 0 when unknown
  uint32_t max_frame_size = 0;
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
  uint32_t bits = 0;
  uint64_t total_samples = 0;  // 0 when unknown

  // The caller checks that the body has `size` bytes.
  static FlacStreamInfo parse(Bytes body) {
    ByteReader fields(body);
    FlacStreamInfo info;
    info.min_block_size = fields.u16be();
    info.max_block_size = fields.u16be();
    info.min_frame_size = fields.u24be();
    info.max_frame_size = fields.u24be();
    const uint64_t packed = fields.u64be();
    info.sample_rate = static_cast<uint32_t>(packed >> 44);
    info.channels = static_cast<uint32_t>(packed >> 41 & 7) + 1;
    info.bits = static_cast<uint32_t>(packed >> 36 & 31) + 1;
    info.total_samples = packed & 0xF'FFFF'FFFF;
    return info;
  }

  // A stand-in for an unknown maximum: the bits of an uncompressed block, taken as bytes.
  uint32_t frame_size_limit() const {
    return max_frame_size ? max_frame_size : max_block_size * bits * channels;
  }
};

}  // namespace vemo
