// Writing the files and bit streams that no encoder at hand can make.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace vemo::test {

// ByteBuilder().text("RIFF").u32le(36).append(body) is a vector of those bytes.
class ByteBuilder : public std::vector<uint8_t> {
 public:
  ByteBuilder& append(Bytes bytes) {
    for (const uint8_t byte : bytes) push_back(byte);
    return *this;
  }
  ByteBuilder& text(std::string_view characters) { return append(bytes_of(characters)); }
  ByteBuilder& fill(size_t count, uint8_t byte = 0) {
    resize(size() + count, byte);
    return *this;
  }
  ByteBuilder& le(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) push_back(static_cast<uint8_t>(value >> 8 * i));
    return *this;
  }
  ByteBuilder& be(uint64_t value, int bytes) {
    while (bytes-- > 0) push_back(static_cast<uint8_t>(value >> 8 * bytes));
    return *this;
  }
  ByteBuilder& u8(uint64_t value) { return le(value, 1); }
  ByteBuilder& u16le(uint64_t value) { return le(value, 2); }
  ByteBuilder& u32le(uint64_t value) { return le(value, 4); }
  ByteBuilder& u64le(uint64_t value) { return le(value, 8); }
  ByteBuilder& u16be(uint64_t value) { return be(value, 2); }
  ByteBuilder& u32be(uint64_t value) { return be(value, 4); }
  ByteBuilder& u64be(uint64_t value) { return be(value, 8); }
};

// Most significant bit first. The last byte is always padded with zeros.
class BitBuilder {
 public:
  // The low `width` bits of `value`, which may be negative; width is 0 to 64.
  BitBuilder& put(int64_t value, int width) {
    while (width-- > 0) {
      if (size_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() |= static_cast<uint8_t>((value >> width & 1) << (7 - size_++ % 8));
    }
    return *this;
  }
  BitBuilder& flag(bool set) { return put(set, 1); }
  BitBuilder& append(const BitBuilder& other) {
    for (size_t i = 0; i < other.size_; ++i) put(other.bytes_[i / 8] >> (7 - i % 8), 1);
    return *this;
  }
  BitBuilder& align() {
    size_ = 8 * bytes_.size();
    return *this;
  }

  size_t size() const { return size_; }  // in bits
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t size_ = 0;
};

}  // namespace vemo::test
