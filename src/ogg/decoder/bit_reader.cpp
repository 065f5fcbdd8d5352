/*
 * Holds the reads that may exceed one peek, and the alignment to whole bytes.
 */
#include "ogg/decoder/bit_reader.h"

namespace vemo::vorbis {

uint32_t zvorbis_bsr_read_le32(zvorbis_bsr& bits, int count) {
  const int low_count = std::min(count, max_peek);
  const uint32_t low = zvorbis_bsr_peek(bits, low_count);
  zvorbis_bsr_skip(bits, low_count);
  // A 32-bit field is read as 24 bits and then 8 more, which go above them.
  return count == low_count ? low : low | zvorbis_bsr_read_le32(bits, count - max_peek) << max_peek;
}

void zvorbis_bsr_skip_to_align8(zvorbis_bsr& bits) {
  // Bytes are loaded whole, so the remainder is what is left of the current one: 21 cached bits
  // drop 5. Once overrun, the remainder could be negative and no valid shift.
  if (!bits.overrun()) zvorbis_bsr_skip(bits, bits.cached % 8);
}

bool zvorbis_bsr_eop_chk(zvorbis_bsr& bits) {
  const bool framing = zvorbis_bsr_read1_le32(bits);
  zvorbis_bsr_skip_to_align8(bits);
  return framing;
}

}  // namespace vemo::vorbis
