// Vorbis packs its fields from the least significant bit up (Vorbis I, section 2). Bits beyond the end of the
// packet read as zeros and leave the reader overrun for good, so a parser checks once after a whole record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "common/kernel.h"

namespace vemo::vorbis {

struct zvorbis_bsr {
  size_t cache;  // the next bit is bit 0; above `cached` bits lie zeros or the bits that follow
  int cached;    // negative once overrun
  const uint8_t* next;
  const uint8_t* end;

  bool overrun() const { return cached < 0; }
  bool exhausted() const { return next == end && cached <= 0; }
  uint64_t bits_left() const { return 8 * static_cast<uint64_t>(end - next) + std::max(cached, 0); }
};

// What a refill provides at least, and so the widest peek or skip.
inline constexpr int max_peek = 24;

inline zvorbis_bsr zvorbis_bsr_init(Bytes packet) {
  return {0, 0, packet.data(), packet.data() + packet.size()};
}

VEMO_INLINE void zvorbis_bsr_refill(zvorbis_bsr& bits) {
  constexpr int width = 8 * sizeof bits.cache;
  if (bits.end - bits.next >= width / 8) [[likely]] {
    bits.cache |= load_le<size_t>(bits.next) << bits.cached;
    bits.next += (width - 1 - bits.cached) >> 3;
    bits.cached |= width - 8;
    return;
  }
  bits.cached = std::max(bits.cached, -1);
  for (; bits.cached < max_peek && bits.next != bits.end; bits.cached += 8) {
    bits.cache |= size_t{*bits.next++} << bits.cached;
  }
}

VEMO_INLINE uint32_t zvorbis_bsr_peek(zvorbis_bsr& bits, int count) {
  zvorbis_bsr_refill(bits);
  return static_cast<uint32_t>(bits.cache) & ((1U << count) - 1);
}

// Drops bits that a peek has covered.
VEMO_INLINE void zvorbis_bsr_skip(zvorbis_bsr& bits, int count) {
  bits.cache >>= count;
  bits.cached -= count;
}

// 0 to 32 bits.
uint32_t zvorbis_bsr_read_le32(zvorbis_bsr& bits, int count);

inline bool zvorbis_bsr_read1_le32(zvorbis_bsr& bits) {
  if (bits.cached <= 0) zvorbis_bsr_refill(bits);
  const bool bit = bits.cache & 1;
  zvorbis_bsr_skip(bits, 1);
  return bit;
}

void zvorbis_bsr_skip_to_align8(zvorbis_bsr& bits);

// Reads the framing bit that ends a header, and moves on to the next byte.
bool zvorbis_bsr_eop_chk(zvorbis_bsr& bits);

// A field of up to 31 bits.
inline int read_field(zvorbis_bsr& bits, int count) {
  return static_cast<int>(zvorbis_bsr_read_le32(bits, count));
}

// The bits that `value` takes; the standard's ilog.
constexpr int bit_length(uint32_t value) { return static_cast<int>(std::bit_width(value)); }

}  // namespace vemo::vorbis
