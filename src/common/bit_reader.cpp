#include "common/bit_reader.h"

#include <algorithm>
#include <bit>

namespace vemo {
namespace {

constexpr int cache_bytes = 4;

// Loads up to `bytes` bytes into the cache, the first one lowest.
int load_cache(zcmn_bsr& reader, int bytes) {
  const int count = static_cast<int>(std::clamp<ptrdiff_t>(reader.last + 1 - reader.next, 0, bytes));
  reader.cache = count == cache_bytes ? load_le<uint32_t>(reader.next)
                                      : static_cast<uint32_t>(little_endian(Bytes(reader.next, count)));
  reader.bits_left = 8 * count;
  reader.next += count;
  return count > 0 ? 0 : -1;
}

}  // namespace

uint32_t bsr::read_refilling(zcmn_bsr& reader, int width) {
  const uint32_t high = top_bits(reader.cache, width);
  const int missing = width - reader.bits_left;
  if (reader.refill(&reader, cache_bytes) != 0) return no_data;
  const uint32_t low = top_bits(reader.cache, missing);
  drop(reader, missing);
  return high | low;
}

bool bsr::skip_refilling(zcmn_bsr& reader, int width) {
  const int missing = width - reader.bits_left;
  if (reader.refill(&reader, cache_bytes) != 0) return false;
  drop(reader, missing);
  return true;
}

uint32_t bsr::peek_refilling(zcmn_bsr& reader, int width) {
  const uint32_t held = reader.cache;
  const int held_bits = reader.bits_left;
  if (const int free_bytes = (32 - std::max(held_bits, 0)) / 8; free_bytes > 0) {
    reader.refill(&reader, free_bytes);
    reader.cache = held | shift_right(reader.cache, held_bits);
    reader.bits_left += held_bits;
  }
  uint32_t value = top_bits(reader.cache, width);
  // A cache of 25 to 31 bits has no room for the next byte, so that byte is only looked at.
  if (const int missing = width - reader.bits_left; missing > 0 && reader.next <= reader.last) {
    value |= shift_right<uint32_t>(*reader.next, 8 - missing);
  }
  return value;
}

uint32_t BitCursor::tail_word(const uint8_t* data, int32_t size, int32_t byte) {
  uint32_t word = 0;
  for (int32_t i = byte; i < byte + 4; ++i) word = word << 8 | (i < size ? data[i] : 0);
  return word;
}

void BitReader::seek(uint32_t position) {
  position = std::min(position, 8 * static_cast<uint32_t>(size));
  next = start + position / 8;
  zcmn_bsr_flush(this, cache_bytes);
  bsr::drop(*this, static_cast<int>(position % 8));
}

}  // namespace vemo

using namespace vemo;

void zcmn_bsr_init(zcmn_bsr* reader, const uint8_t* buffer, int32_t size, zcmn_bsr_refill refill) {
  if (!reader) return;
  // An empty buffer, which may be null, has no last byte of its own.
  static constexpr uint8_t nothing[1] = {};
  if (!buffer || size <= 0) {
    buffer = nothing + 1;
    size = 0;
  }
  *reader = {0, 0, buffer, buffer + size - 1, buffer, size, refill ? refill : zcmn_bsr_flush};
}

int zcmn_bsr_flush(zcmn_bsr* reader, int bytes) {
  if (!reader) return -1;
  const int result = load_cache(*reader, bytes);
  reader->cache = byte_swap(reader->cache);
  return result;
}

uint32_t zcmn_bsr_read(zcmn_bsr* reader, int width) {
  return reader ? bsr::read(*reader, width) : bsr::no_data;
}

uint32_t zcmn_bsr_read1(zcmn_bsr* reader) { return reader ? bsr::read1(*reader) : bsr::no_data; }

void zcmn_bsr_skip(zcmn_bsr* reader, int width) {
  if (reader) bsr::skip(*reader, width);
}

uint32_t zcmn_bsr_peek(zcmn_bsr* reader, int width) { return reader ? bsr::peek(*reader, width) : 0; }

uint32_t zcmn_bsr_skip_peek(zcmn_bsr* reader, int skipped, int peeked) {
  return reader && bsr::skip(*reader, skipped) ? bsr::peek(*reader, peeked) : 0;
}

void zcmn_bsr_skip_to_align8(zcmn_bsr* reader) {
  if (reader) bsr::drop(*reader, reader->bits_left & 7);
}

int zcmn_bsr_clz_in_code(uint32_t code) { return std::countl_zero(code); }

int zcmn_bsr_le_flush(zcmn_bsr* reader, int bytes) { return reader ? load_cache(*reader, bytes) : -1; }

uint32_t zcmn_bsr_le_read(zcmn_bsr* reader, int width) {
  if (!reader) return bsr::no_data;
  uint32_t low = 0;
  int low_width = 0;
  if (reader->bits_left < width) {
    low = reader->cache;
    low_width = std::max(reader->bits_left, 0);
    if (reader->refill(reader, cache_bytes) != 0) return bsr::no_data;
  }
  const uint32_t high = reader->cache & low_mask(width - low_width);
  zcmn_bsr_le_skip(reader, width - low_width);
  return high << low_width | low;
}

void zcmn_bsr_le_skip(zcmn_bsr* reader, int width) {
  if (!reader) return;
  reader->cache = shift_right(reader->cache, width);
  reader->bits_left = width == 32 ? 0 : reader->bits_left - width;
}

void zcmn_bsr_le_skip_to_align8(zcmn_bsr* reader) {
  if (reader) zcmn_bsr_le_skip(reader, reader->bits_left & 7);
}
