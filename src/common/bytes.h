// Numbers in byte arrays, and the bounded reader through which bytes from a file are parsed.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace vemo {

static_assert(std::endian::native == std::endian::little,
              "PCM and the loads below assume a little-endian machine");

using Bytes = std::span<const uint8_t>;

template <std::unsigned_integral T>
constexpr T byte_swap(T value) {
  if constexpr (sizeof(T) == 2) return __builtin_bswap16(value);
  if constexpr (sizeof(T) == 4) return __builtin_bswap32(value);
  if constexpr (sizeof(T) == 8) return __builtin_bswap64(value);
  return value;
}

// Loads and stores at any alignment: load_be<uint32_t>(p).
template <std::integral T>
T load_le(const void* source) {
  T value;
  std::memcpy(&value, source, sizeof value);
  return value;
}

template <std::unsigned_integral T>
T load_be(const void* source) {
  return byte_swap(load_le<T>(source));
}

template <std::integral T>
void store_le(void* destination, T value) {
  std::memcpy(destination, &value, sizeof value);
}

template <std::unsigned_integral T>
void store_be(void* destination, T value) {
  store_le(destination, byte_swap(value));
}

// The low three bytes of `value`, as in 24-bit PCM.
inline void store_le24(void* destination, int32_t value) { std::memcpy(destination, &value, 3); }

// A number of up to eight bytes.
constexpr uint64_t little_endian(Bytes bytes) {
  uint64_t value = 0;
  for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

constexpr uint64_t big_endian(Bytes bytes) {
  uint64_t value = 0;
  for (const uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

// A four-character code as the little-endian reading of its bytes in the file.
constexpr uint32_t fourcc(const char (&text)[5]) {
  uint32_t code = 0;
  for (int i = 3; i >= 0; --i) code = code << 8 | static_cast<uint8_t>(text[i]);
  return code;
}

inline Bytes bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view text_of(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Whether `text` stands in `bytes` at `offset`.
inline bool has_text(Bytes bytes, std::string_view text, size_t offset = 0) {
  return offset <= bytes.size() && text_of(bytes.subspan(offset)).starts_with(text);
}

// Reads fields from a span of bytes. A read beyond the end gives zeros or an empty span and fails the reader,
// which is then empty and stays failed; so a parser reads a whole record and checks ok() once.
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(Bytes bytes) : rest_(bytes) {}

  bool ok() const { return !failed_; }
  bool empty() const { return rest_.empty(); }
  size_t remaining() const { return rest_.size(); }
  Bytes rest() const { return rest_; }

  void fail() {
    failed_ = true;
    rest_ = {};
  }

  Bytes bytes(uint64_t count) {
    if (count > rest_.size()) {
      fail();
      return {};
    }
    const Bytes taken = rest_.first(static_cast<size_t>(count));
    rest_ = rest_.subspan(taken.size());
    return taken;
  }

  void skip(uint64_t count) { bytes(count); }

  // A reader of the next `count` bytes. If they are not there, both readers fail.
  ByteReader take(uint64_t count) {
    ByteReader part(bytes(count));
    part.failed_ = failed_;
    return part;
  }

  // Consumes `text` if it comes next.
  bool consume(std::string_view text) {
    if (!has_text(rest_, text)) return false;
    skip(text.size());
    return true;
  }

  // The decimal number that the next characters spell, which are consumed; 0 when no digit comes next. It
  // saturates at INT32_MAX. A character takes `stride` bytes, of which the first counts: the low byte of
  // UTF-16LE.
  int32_t decimal(size_t stride = 1) {
    int64_t number = 0;
    while (!rest_.empty() && rest_[0] >= '0' && rest_[0] <= '9') {
      number = std::min<int64_t>(number * 10 + (rest_[0] - '0'), INT32_MAX);
      skip(std::min(stride, rest_.size()));
    }
    return static_cast<int32_t>(number);
  }

  uint8_t u8() { return next<uint8_t>(); }
  uint16_t u16le() { return next<uint16_t>(); }
  uint32_t u32le() { return next<uint32_t>(); }
  uint64_t u64le() { return next<uint64_t>(); }
  uint16_t u16be() { return byte_swap(u16le()); }
  uint32_t u24be() { return static_cast<uint32_t>(big_endian(bytes(3))); }
  uint32_t u32be() { return byte_swap(u32le()); }
  uint64_t u64be() { return byte_swap(u64le()); }

 private:
  template <typename T>
  T next() {
    const Bytes field = bytes(sizeof(T));
    return field.empty() ? T{0} : load_le<T>(field.data());
  }

  Bytes rest_;
  bool failed_ = false;
};

}  // namespace vemo
