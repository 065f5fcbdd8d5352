// The container in which SBR data carries Parametric Stereo, and that in turn its phases.
#pragma once

#include <algorithm>

#include "common/bit_reader.h"

namespace vemo::aac::sbr {

// Reads a size in bytes, which the bit position `limit` cuts short, and calls read_entry(id, end) while a
// byte or more is left. An entry that returns false is the last.
template <typename ReadEntry>
void read_extensions(BitCursor& bits, uint32_t limit, ReadEntry read_entry) {
  uint32_t size = bits.read(4);
  if (size == 15) size += bits.read(8);
  const uint32_t end = std::min(bits.position() + 8 * size, limit);
  while (bits.position() + 8 <= end) {
    if (!read_entry(bits.read(2), end)) break;
  }
  bits.seek(std::max(bits.position(), end));
}

}  // namespace vemo::aac::sbr
