// The ten bytes that open an ID3v2 tag, for those who only step over it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"

namespace vemo::id3 {

inline constexpr size_t header_size = 10;

// A size stored as four bytes of seven bits.
constexpr uint32_t from_syncsafe(uint32_t word) {
  return (word >> 3 & 0xFE00000) | (word >> 2 & 0x1FC000) | (word >> 1 & 0x3F80) | (word & 0x7F);
}

inline bool is_header(Bytes bytes) { return bytes.size() >= header_size && has_text(bytes, "ID3"); }

// The length of the tag with its header. A footer is not counted.
inline uint32_t tag_length(Bytes header) {
  return header_size + from_syncsafe(load_be<uint32_t>(&header[6]));
}

}  // namespace vemo::id3
