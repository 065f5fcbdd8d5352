#include "flac/decoder/residual.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/kernel.h"
#include "vemo/flac.h"

namespace vemo::flac {
namespace {

constexpr int register_bits = 8 * sizeof(size_t);
constexpr int valid_bits = register_bits - 7;  // of BitCursor::register_word()

// 0, 1, 2, 3 ... stand for 0, -1, 1, -2 ...
VEMO_INLINE int32_t unfold(uint32_t folded) { return static_cast<int32_t>(folded >> 1 ^ (0 - (folded & 1))); }

// Decodes up to `stop`, or as many codes as one load holds, and returns where that ends.
VEMO_INLINE int32_t* read_rice_codes_of_one_load(BitCursor& bits, int parameter, int32_t* out,
                                                 const int32_t* stop) {
  size_t word = bits.register_word() | 1;  // never 0, for the bare count instruction
  int used = 0;
  do {
    const int zeros = __builtin_clzl(word);
    const int length = zeros + 1 + parameter;
    if (used + length > valid_bits) break;
    // The code's own bits are the remainder under a one, which stands in for one of the zeros.
    const auto code = static_cast<uint32_t>(word >> (register_bits - length));
    *out++ = unfold(code + (static_cast<uint32_t>(zeros - 1) << parameter));
    word <<= length;
    used += length;
  } while (out != stop);
  bits.skip(used);
  return out;
}

// Takes a fixed number of codes from each load, as many as nearly always fit, so that the branches are
// predictable.
VEMO_CLONED void zflacd_bs_read_rice_blk(BitCursor& cursor, int parameter, std::span<int32_t> values) {
  // By table, because ARMv7 need not have a divider. A code has about 2.5 bits besides its remainder.
  static constexpr auto codes_per_load = [] {
    std::array<uint8_t, 32> counts{};
    for (int k = 0; k < 32; ++k) counts[k] = std::max(valid_bits / (k + 3), 1);
    return counts;
  }();
  const ptrdiff_t batch = codes_per_load[parameter];

  BitCursor bits = cursor;
  int32_t* const end = values.data() + values.size();
  for (int32_t* out = values.data(); out != end;) {
    int32_t* const from = out;
    if (bits.has_register_word()) [[likely]] {
      out = read_rice_codes_of_one_load(bits, parameter, out, out + std::min(batch, end - out));
    }
    if (out == from) [[unlikely]] {  // a long code, or the end of the data
      const uint32_t quotient = read_unary(bits);
      *out++ = unfold(quotient << parameter | bits.read_long(parameter));
      if (bits.overrun()) break;
    }
  }
  cursor = bits;
}

}  // namespace

void zflacd_bs_read_s32_blk(BitCursor& bits, int width, std::span<int32_t> values) {
  BitCursor local = bits;
  for (int32_t& value : values) value = zflacd_bs_read_s32(local, width);
  bits = local;
}

int zflacd_vld_res(BitCursor& bits, int order, std::span<int32_t> block) {
  const uint32_t method = bits.read(2);
  const uint32_t partition_order = bits.read(4);
  if (bits.overrun()) return ZFLACD_CUT_SHORT;
  const size_t partition_size = block.size() >> partition_order;
  size_t start = order;
  if (method > 1 || partition_size < start || partition_size << partition_order != block.size()) {
    return ZFLACD_INVALID;
  }

  const int parameter_width = method == 0 ? 4 : 5;
  const uint32_t escape = low_mask(parameter_width);
  for (size_t end = partition_size; end <= block.size(); start = std::exchange(end, end + partition_size)) {
    const std::span<int32_t> values = block.subspan(start, end - start);
    if (const uint32_t parameter = bits.read(parameter_width); parameter != escape) {
      zflacd_bs_read_rice_blk(bits, parameter, values);
    } else {
      zflacd_bs_read_s32_blk(bits, bits.read(5), values);
    }
    if (bits.remaining() <= 0) return ZFLACD_CUT_SHORT;  // at least the frame's CRC must follow
  }
  return ZFLACD_OK;
}

}  // namespace vemo::flac
