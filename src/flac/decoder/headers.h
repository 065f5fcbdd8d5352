// The stream header and the frame header. The int results are ZFLACD_ codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "common/flac_stream_info.h"

namespace vemo::flac {

inline constexpr int max_channels = 8;

// All zeros until a STREAMINFO block has been seen.
struct zflacd_strm_info : FlacStreamInfo {
  bool has_fixed_block_size() const { return max_block_size != 0 && max_block_size == min_block_size; }
};

enum class ChannelAssignment : uint8_t { independent = 0, left_side = 8, right_side = 9, mid_side = 10 };

struct zflacd_frm_hdr {
  uint32_t sample_rate = 0;
  int block_size = 0;
  int channels = 0;
  int bits = 0;
  ChannelAssignment assignment = ChannelAssignment::independent;
};

// Whether the input starts with the stream marker and a STREAMINFO block.
bool zflacd_vld_is_meta(Bytes input);

// These three consume what they pass. The search consumes all when it finds no sync.
int zflacd_vld_meta(ByteReader& input, zflacd_strm_info& stream);
int zflacd_bs_search_sync(ByteReader& input);
int zflacd_vld_fh(ByteReader& input, const zflacd_strm_info& stream, zflacd_frm_hdr& frame);

}  // namespace vemo::flac
