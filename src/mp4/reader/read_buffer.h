// A bounded buffer that holds its own bytes, with byte and bit reads. A read that fails consumes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/bytes.h"
#include "common/file.h"
#include "common/memory.h"

namespace vemo::mp4 {

struct zmp4fd_rdbuf {
  uint8_t* data() { return heap.empty() ? small.data() : heap.data(); }

  size_t size = 0;
  size_t position = 0;
  int bit_position = 0;  // in the byte at `position`
  std::array<uint8_t, 512> small;
  Buffer<uint8_t> heap;  // used instead once more room was needed
};

// Both replace the contents, and leave the buffer empty when they fail.
[[nodiscard]] bool zmp4fd_rdbuf_meminit(zmp4fd_rdbuf& buffer, Bytes source);
[[nodiscard]] bool zmp4fd_rdbuf_init(zmp4fd_rdbuf& buffer, size_t size, File& file);
// Empties the buffer and frees its room.
void zmp4fd_rdbuf_deinit(zmp4fd_rdbuf& buffer);

inline bool zmp4fd_rdbuf_eob(const zmp4fd_rdbuf& buffer) { return buffer.position == buffer.size; }

// A null destination skips the bytes.
bool zmp4fd_rdbuf_read(zmp4fd_rdbuf& buffer, void* destination, size_t count);

// Big-endian numbers.
std::optional<uint32_t> zmp4fd_rdbuf_byte(zmp4fd_rdbuf& buffer);
std::optional<uint32_t> zmp4fd_rdbuf_int16(zmp4fd_rdbuf& buffer);
std::optional<uint32_t> zmp4fd_rdbuf_int24(zmp4fd_rdbuf& buffer);
std::optional<uint32_t> zmp4fd_rdbuf_int32(zmp4fd_rdbuf& buffer);
// 1 to 32 bits, the most significant first.
std::optional<uint32_t> zmp4fd_rdbuf_bits(zmp4fd_rdbuf& buffer, int width);

}  // namespace vemo::mp4
