// Reading bit streams, most significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "common/fixed_point.h"
#include "common/kernel.h"
#include "vemo/bits.h"

namespace vemo {

// The operations of zcmn_bsr with their common paths inlined. vemo/bits.h describes the end of the data.
namespace bsr {

inline constexpr uint32_t no_data = UINT32_MAX;

uint32_t read_refilling(zcmn_bsr& reader, int width);
uint32_t peek_refilling(zcmn_bsr& reader, int width);
bool skip_refilling(zcmn_bsr& reader, int width);

VEMO_INLINE uint32_t top_bits(uint32_t word, int width) { return shift_right(word, 32 - width); }

VEMO_INLINE void drop(zcmn_bsr& reader, int width) {
  reader.cache = shift_left(reader.cache, width);
  reader.bits_left -= width;
}

VEMO_INLINE uint32_t read(zcmn_bsr& reader, int width) {
  if (reader.bits_left < width) [[unlikely]] {
    return read_refilling(reader, width);
  }
  const uint32_t value = top_bits(reader.cache, width);
  drop(reader, width);
  return value;
}

VEMO_INLINE uint32_t read1(zcmn_bsr& reader) {
  if (reader.bits_left == 0) [[unlikely]] {
    return read_refilling(reader, 1);
  }
  const uint32_t bit = reader.cache >> 31;
  drop(reader, 1);
  return bit;
}

VEMO_INLINE uint32_t peek(zcmn_bsr& reader, int width) {
  return reader.bits_left < width ? peek_refilling(reader, width) : top_bits(reader.cache, width);
}

// False when the data had already ended.
VEMO_INLINE bool skip(zcmn_bsr& reader, int width) {
  if (reader.bits_left < width) [[unlikely]] {
    return skip_refilling(reader, width);
  }
  drop(reader, width);
  return true;
}

}  // namespace bsr

// Random access to the bits of a buffer, for the loops that decode a whole spectrum. It is three words and
// calls nothing that could see it, so a local cursor lives in registers. Bits beyond the end are zeros: a
// loop that is bounded by its output can test overrun() once, after its end.
class BitCursor {
 public:
  static constexpr int max_width = 25;  // of one peek or read

  BitCursor() = default;
  explicit BitCursor(Bytes bytes, uint32_t position = 0)
      : data_(bytes.data()), last_word_(static_cast<int32_t>(bytes.size()) - 4), position_(position) {}

  // The next bits from bit 31 down, of which at least max_width are valid.
  VEMO_INLINE uint32_t word() const {
    const auto byte = static_cast<int32_t>(position_ >> 3);
    if (byte > last_word_) [[unlikely]] {
      return tail_word(data_, last_word_ + 4, byte) << (position_ & 7);
    }
    return load_be<uint32_t>(data_ + byte) << (position_ & 7);
  }

  // As word(), in a register's whole width: all but the lowest 7 bits are valid. Needs has_register_word().
  VEMO_INLINE size_t register_word() const {
    return load_be<size_t>(data_ + (position_ >> 3)) << (position_ & 7);
  }
  VEMO_INLINE bool has_register_word() const {
    return static_cast<int32_t>((position_ >> 3) + sizeof(size_t) - 4) <= last_word_;
  }

  // Skips at most 25 bits and gives the word() there. With 64-bit registers the load does not wait for
  // `width`, which halves the time from one codeword to the next.
  VEMO_INLINE uint32_t word_after(uint32_t width) {
    if (sizeof(size_t) == sizeof(uint64_t) && has_register_word()) [[likely]] {
      const uint64_t ahead = register_word();
      skip(width);
      return static_cast<uint32_t>(ahead << width >> 32);
    }
    skip(width);
    return word();
  }

  VEMO_INLINE uint32_t peek(int width) const { return word() >> 1 >> (31 - width); }
  VEMO_INLINE void skip(uint32_t width) { position_ += width; }

  VEMO_INLINE uint32_t read(int width) {
    const uint32_t value = peek(width);
    skip(width);
    return value;
  }

  // Up to 32 bits.
  uint32_t read_long(int width) {
    if (width <= max_width) return read(width);
    const uint32_t high = read(width - 16);
    return high << 16 | read(16);
  }

  VEMO_INLINE bool flag() { return read(1) != 0; }
  void align() { position_ = (position_ + 7) & ~7U; }

  uint32_t position() const { return position_; }
  void seek(uint32_t position) { position_ = position; }
  int32_t remaining() const {
    return static_cast<int32_t>(8 * static_cast<uint32_t>(last_word_ + 4) - position_);
  }
  bool overrun() const { return remaining() < 0; }

 private:
  [[gnu::pure]] static uint32_t tail_word(const uint8_t* data, int32_t size, int32_t byte);

  const uint8_t* data_ = nullptr;
  int32_t last_word_ = -4;  // the last offset at which four bytes can be loaded
  uint32_t position_ = 0;
};

// A zcmn_bsr, for parsing syntax.
class BitReader : public zcmn_bsr {
 public:
  BitReader() : BitReader(Bytes()) {}
  explicit BitReader(Bytes bytes, zcmn_bsr_refill custom_refill = nullptr) : zcmn_bsr() {
    zcmn_bsr_init(this, bytes.data(), static_cast<int32_t>(bytes.size()), custom_refill);
  }

  VEMO_INLINE uint32_t read(int width) { return bsr::read(*this, width); }
  VEMO_INLINE uint32_t read1() { return bsr::read1(*this); }
  VEMO_INLINE uint32_t peek(int width) { return bsr::peek(*this, width); }
  VEMO_INLINE void skip(int width) { bsr::skip(*this, width); }
  void align() { zcmn_bsr_skip_to_align8(this); }

  // As read and read1, but zero where those give -1, so that the value always fits its field.
  VEMO_INLINE uint32_t field(int width) {
    const uint32_t value = read(width);
    return width < 32 && value == bsr::no_data ? 0 : value;
  }
  VEMO_INLINE bool flag() { return read1() == 1; }

  // The rest is for readers with the default refill. Positions count bits from the start of the buffer; a
  // read that fails leaves the reader at the very end, so remaining() is negative only right after a read
  // that crossed it.
  int32_t position() const { return 8 * static_cast<int32_t>(next - start) - bits_left; }
  int32_t remaining() const { return 8 * size - position(); }
  // A position beyond the end leaves the reader empty.
  void seek(uint32_t position);

  // For an inner loop: `BitCursor bits = reader.cursor(); ...; reader.seek(bits.position());`
  BitCursor cursor() const { return BitCursor(Bytes(start, static_cast<size_t>(size)), position()); }
};

}  // namespace vemo
