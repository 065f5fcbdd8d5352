// raw_data_block() (ISO/IEC 14496-3, 4.4.2.1).
#pragma once

#include <algorithm>
#include <cstdint>

#include "aac/decoder/channel_stream.h"
#include "aac/decoder/element_map.h"
#include "aac/decoder/records.h"
#include "vemo/codec.h"

namespace vemo::aac {

namespace sbr {
struct Extension;
}

struct ParserSetup {
  Purpose purpose;
  uint32_t sample_rate;           // of the core
  sbr::Extension* sbr = nullptr;  // without it SBR payloads are stepped over
};

// Parses one block into `block`, which must be clear. Returns a ZAAC code.
int zaacd_vld(const ParserSetup& setup, BitCursor& bits, ElementMap& elements, RawBlock& block);

// Far more than any block is left out, so that bit positions stay small.
inline BitCursor bits_of(const zcmn_bs_buf& input) {
  constexpr uint32_t longest = 1 << 24;
  return BitCursor(Bytes(input.data, input.data ? std::min(input.count, longest) : 0));
}

inline uint32_t bytes_consumed(const BitCursor& bits, const zcmn_bs_buf& input) {
  return std::min((bits.position() + 7) / 8, input.count);
}

}  // namespace vemo::aac
