/*
 * Fills a buffer from memory or from a file and reads bytes, big-endian numbers and bit fields off
 * it. The number reads all pass through zmp4fd_rdbuf_read, which checks the bounds and moves
 * `position`. Byte reads ignore `bit_position`, so they start at the beginning of a partly used
 * byte.
 */
#include "mp4/reader/read_buffer.h"

#include <algorithm>
#include <cstring>

#include "common/fixed_point.h"
#include "mp4/conversions.h"

namespace vemo::mp4 {
namespace {

bool restart_with_room(zmp4fd_rdbuf& buffer, size_t size) {
  buffer.size = buffer.position = 0;
  buffer.bit_position = 0;
  // The heap is taken only for more than `small` holds and is then kept for smaller contents too,
  // so a later fill allocates again only if it outgrows both.
  if (size > std::max(buffer.small.size(), buffer.heap.size()) && !buffer.heap.allocate(size)) return false;
  buffer.size = size;
  return true;
}

std::optional<uint32_t> read_number(zmp4fd_rdbuf& buffer, size_t size) {
  uint32_t word = 0;
  if (!zmp4fd_rdbuf_read(buffer, &word, size)) return std::nullopt;
  zmp4f_conv_u32_with_i(word, size);
  return word;
}

}  // namespace

bool zmp4fd_rdbuf_meminit(zmp4fd_rdbuf& buffer, Bytes source) {
  if (!restart_with_room(buffer, source.size())) return false;
  std::copy(source.begin(), source.end(), buffer.data());
  return true;
}

bool zmp4fd_rdbuf_init(zmp4fd_rdbuf& buffer, size_t size, File& file) {
  if (restart_with_room(buffer, size) && file.read_exactly({buffer.data(), size})) return true;
  zmp4fd_rdbuf_deinit(buffer);
  return false;
}

void zmp4fd_rdbuf_deinit(zmp4fd_rdbuf& buffer) {
  buffer.heap.reset();
  restart_with_room(buffer, 0);
}

bool zmp4fd_rdbuf_read(zmp4fd_rdbuf& buffer, void* destination, size_t count) {
  // Comparing with what is left avoids a sum that could overflow.
  if (count > buffer.size - buffer.position) return false;
  if (destination) std::memcpy(destination, buffer.data() + buffer.position, count);
  buffer.position += count;
  return true;
}

std::optional<uint32_t> zmp4fd_rdbuf_byte(zmp4fd_rdbuf& buffer) { return read_number(buffer, 1); }
std::optional<uint32_t> zmp4fd_rdbuf_int16(zmp4fd_rdbuf& buffer) { return read_number(buffer, 2); }
std::optional<uint32_t> zmp4fd_rdbuf_int24(zmp4fd_rdbuf& buffer) { return read_number(buffer, 3); }
std::optional<uint32_t> zmp4fd_rdbuf_int32(zmp4fd_rdbuf& buffer) { return read_number(buffer, 4); }

std::optional<uint32_t> zmp4fd_rdbuf_bits(zmp4fd_rdbuf& buffer, int width) {
  const int end = buffer.bit_position + width;
  // From bit 6, a width of 5 ends at bit 11 and touches 2 bytes; the shift is 16 - 11 = 5, and the
  // next read starts at bit 3 of the second byte. 32 bits can touch 5 bytes, hence the 64-bit
  // value.
  const size_t touched = (end + 7) / 8;
  if (touched > buffer.size - buffer.position) return std::nullopt;
  const uint64_t bits = big_endian({buffer.data() + buffer.position, touched});
  buffer.position += end / 8;
  buffer.bit_position = end % 8;
  return static_cast<uint32_t>(bits >> (8 * touched - end)) & low_mask(width);
}

}  // namespace vemo::mp4
