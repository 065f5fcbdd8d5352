#pragma once

#include <cstdint>
#include <span>

#include "common/bit_reader.h"
#include "flac/decoder/headers.h"

namespace vemo::flac {

// Decodes one channel of a frame into `block` (RFC 9639, section 9.2). Returns a ZFLACD_ code.
int decode_subframe(BitCursor& bits, const zflacd_frm_hdr& frame, int channel, std::span<int32_t> block);

}  // namespace vemo::flac
