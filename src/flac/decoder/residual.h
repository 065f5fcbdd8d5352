// Runs of numbers in a subframe (RFC 9639, section 9.2.7). The int results are ZFLACD_ codes.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "common/bit_reader.h"

namespace vemo::flac {

// Two's complement numbers of 0 to 32 bits. The caller tests for an overrun.
inline int32_t zflacd_bs_read_s32(BitCursor& bits, int width) {
  return sign_extend(bits.read_long(width), width);
}
void zflacd_bs_read_s32_blk(BitCursor& bits, int width, std::span<int32_t> values);

// The zeros before the next one, which is consumed too. Stops at an overrun.
inline uint32_t read_unary(BitCursor& bits) {
  constexpr int step = BitCursor::max_width;
  uint32_t zeros = 0;
  for (; bits.peek(step) == 0 && !bits.overrun(); zeros += step) bits.skip(step);
  const int last_zeros = std::countl_zero(bits.word());
  bits.skip(last_zeros + 1);
  return zeros + last_zeros;
}

// Fills the block behind its first `order` samples.
int zflacd_vld_res(BitCursor& bits, int order, std::span<int32_t> block);

}  // namespace vemo::flac
