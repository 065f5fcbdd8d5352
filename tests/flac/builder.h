// Writing frames and files that no encoder would make.
#pragma once

#include <vector>

#include "support/byte_builder.h"

namespace vemo::test {

inline constexpr int last_block = 0x80;  // with a block type

// The length comes from the body, so a block that lies about its size must do so inside its body.
inline ByteBuilder block(int type, Bytes body) {
  return ByteBuilder().u8(type).be(body.size(), 3).append(body);
}

struct StreamInfo {
  uint32_t block_size = 192;
  uint32_t max_frame_size = 0;
  uint64_t rate = 48000;
  uint64_t channels = 1;
  uint64_t bits = 16;
  uint64_t total_samples = 0;
  uint32_t min_block_size = block_size;

  ByteBuilder body() const {
    // The 64-bit word holds 20 bits of rate, 3 of channels less one, 5 of sample width less one
    // and 36 of total samples. Nothing is masked, so a value too wide spills into its neighbour.
    return ByteBuilder()
        .u16be(min_block_size)
        .u16be(block_size)
        .be(0, 3)
        .be(max_frame_size, 3)
        .u64be(rate << 44 | (channels - 1) << 41 | (bits - 1) << 36 | total_samples)
        .fill(16);
  }

  // Pass 0 when more metadata blocks follow. The result has 4 + 4 + 34 = 42 bytes.
  ByteBuilder with_marker(int flags = last_block) const {
    return ByteBuilder().text("fLaC").append(block(flags, body()));
  }
};

// By default: 192 samples, 48 kHz, mono, 16 bits.
struct FrameHeader {
  bool is_variable = false;
  int block_size_code = 1;
  int rate_code = 10;
  int assignment = 0;
  int bits_code = 4;
  std::vector<uint8_t> fields = {0};  // the coded number, and what the codes announce

  ByteBuilder bytes() const {
    ByteBuilder header = ByteBuilder().u16be(0xFFF8 | is_variable).u8(block_size_code << 4 | rate_code);
    header.u8(assignment << 4 | bits_code << 1).append(fields);
    uint32_t crc = 0;
    for (const uint8_t byte : header) {
      crc ^= byte;
      // This is CRC-8 with polynomial 0x07. The 0x100 in 0x107 clears the bit shifted out, so crc
      // stays below 256.
      for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ (crc & 0x80 ? 0x107 : 0);
    }
    return header.u8(crc);
  }

  // The two bytes of the CRC-16 are zero, so tests that decode such frames depend on its not being
  // compared.
  ByteBuilder frame(const BitBuilder& subframes) const { return bytes().append(subframes.bytes()).u16be(0); }
};

// Size code 6 announces one byte holding the size less one, so samples must be 1 to 256.
inline FrameHeader short_block(size_t samples, int assignment = 0, int bits_code = 4) {
  return {.block_size_code = 6,
          .assignment = assignment,
          .bits_code = bits_code,
          .fields = {0, static_cast<uint8_t>(samples - 1)}};
}

// Type 64 sets the top bit, which must be zero in a valid subframe.
inline BitBuilder subframe(int type) { return BitBuilder().put(type << 1, 8); }
inline BitBuilder constant(int64_t value, int width = 16) { return subframe(0).put(value, width); }

inline BitBuilder verbatim(const std::vector<int32_t>& samples, int width = 16) {
  BitBuilder bits = subframe(1);
  for (const int32_t sample : samples) bits.put(sample, width);
  return bits;
}

}  // namespace vemo::test
