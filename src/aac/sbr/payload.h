// sbr_extension_data() (ISO/IEC 14496-3, 4.4.2.8).
#pragma once

#include "aac/sbr/records.h"
#include "common/bit_reader.h"

namespace vemo::aac::sbr {

// Where a payload stands in its block.
struct Payload {
  int slot;  // the first of the element that it follows
  bool is_pair;
  bool has_crc;
  uint32_t end;    // a bit position
  int rate_index;  // of the output rate
};

// Leaves `bits` at the payload's end, or beyond it if the syntax ran on. Sets `has_ps` on finding Parametric
// Stereo data. False for a header without valid band tables; the element then has no header.
bool zaacd_sbr_extension_data(const Payload& payload, BitCursor& bits, zaacd_sbr_state& state,
                              zaacd_sbr_frame& frame, bool& has_ps);

}  // namespace vemo::aac::sbr
