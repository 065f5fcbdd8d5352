// The headers of the two framings (ISO/IEC 14496-3, 1.A.2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/bytes.h"

namespace vemo::aacfile {

inline constexpr size_t adts_header_size = 7;  // without a CRC
inline constexpr size_t longest_adts_frame = 8191;

struct zaacfd_frm_info {
  int32_t sample_rate;
  int32_t channels;
  int32_t bit_rate;  // ADIF only
  bool is_vbr;
  uint32_t header_size;
  uint32_t length;   // ADTS only; with the header
  int64_t duration;  // of one block, in ticks
  int32_t profile;
  uint32_t stream_fields;  // of the first four bytes, those of the fixed header that tell how to decode
};

// Whether two ADTS frames can be of one stream.
inline bool agree(const zaacfd_frm_info& frame, const zaacfd_frm_info& other) {
  return frame.stream_fields == other.stream_fields;
}

inline bool has_adts_sync(Bytes bytes, size_t offset = 0) {
  return bytes.size() >= offset + 2 && load_be<uint16_t>(&bytes[offset]) >= 0xFFF0;
}

// Nothing unless `bytes` start with a header that is valid.
std::optional<zaacfd_frm_info> zaacfd_parse_adts(Bytes bytes);

// `bytes` start with "ADIF". The last program configuration describes the stream.
std::optional<zaacfd_frm_info> parse_adif(Bytes bytes);

}  // namespace vemo::aacfile
