/*
 * Packs values into a byte buffer, highest bit first. zcmn_bsw_init sets the starting state, and
 * each write fills the current byte and steps on once no free bits remain.
 */
#include <algorithm>

#include "vemo/bits.h"

namespace {

bool is_full(const zcmn_bsw* writer) { return !writer || writer->current - writer->start >= writer->size; }

}  // namespace

void zcmn_bsw_init(zcmn_bsw* writer, uint8_t* buffer, int32_t size, zcmn_bsw_callback on_byte) {
  if (!writer) return;
  if (!buffer) size = 0;  // a writer that is full from the start
  *writer = {buffer, 8, size > 0 ? buffer + size - 1 : nullptr, buffer, size, on_byte};
}

int zcmn_bsw_write1(zcmn_bsw* writer, uint32_t bit) { return zcmn_bsw_write(writer, bit, 1); }

int zcmn_bsw_write(zcmn_bsw* writer, uint32_t value, int width) {
  if (is_full(writer)) return -1;
  while (width > 0) {
    // Running full midway returns -1 but keeps the bits already stored.
    if (is_full(writer)) return -1;
    const int count = std::min(width, writer->free_bits);
    // With three free bits, a width of 12 goes out as 3 bits (value >> 9), 8 bits (value >> 1) and
    // the last bit.
    width -= count;
    *writer->current =
        static_cast<uint8_t>(*writer->current << count | (value >> width & ((1U << count) - 1)));
    writer->free_bits -= count;
    if (writer->free_bits == 0) {
      // The callback runs before current moves, so it still points to the finished byte.
      if (writer->on_byte) writer->on_byte(writer);
      writer->free_bits = 8;
      ++writer->current;
    }
  }
  return 0;
}
