/*
 * Resizes an 8-bit grey picture with NEON, four output pixels at a time, and leaves the last one
 * to three of a line to the scalar resize_pixel. Both paths use the same weights and truncate
 * alike, so they agree.
 */
#include <arm_neon.h>

#include "common/resizer/interpolation.h"

namespace vemo::resizer::neon {
namespace {

// For two output pixels, the four weighted neighbours of each.
uint16x8_t weighted_corners(const Axis& x, LinePair lines, int column) {
  const auto corners = [&](int i) {
    const ptrdiff_t left = x.before(i);
    const ptrdiff_t right = x.after(i);
    return uint64_t{lines.top[left]} | lines.top[right] << 8 | lines.bottom[left] << 16 |
           uint64_t{lines.bottom[right]} << 24;
  };
  // The four weights load as one word in the byte order that corners packs: top left lowest,
  // bottom right highest.
  const auto weights = [&](int i) -> uint64_t {
    return load_le<uint32_t>(tbl_rsz_weight[lines.eighths][x.eighths(i)].data());
  };
  return vmull_u8(vcreate_u8(corners(column) | corners(column + 1) << 32),
                  vcreate_u8(weights(column) | weights(column + 1) << 32));
}

uint16x4_t add_pairs(uint16x8_t lanes) { return vpadd_u16(vget_low_u16(lanes), vget_high_u16(lanes)); }

}  // namespace

void zcmn_irsz8b_line(const Axis& x, LinePair lines, uint8_t* row) {
  int column = 0;
  for (; column + 4 <= x.size; column += 4) {
    const uint16x4_t sums = vpadd_u16(add_pairs(weighted_corners(x, lines, column)),
                                      add_pairs(weighted_corners(x, lines, column + 2)));
    // Weights sum to 64, so a sum is at most 255 * 64 = 16320 and fits its lane. The sums are
    // doubled only to fill the register.
    const uint8x8_t pixels = vshrn_n_u16(vcombine_u16(sums, sums), weight_bits);
    store_le(row + column, vget_lane_u32(vreinterpret_u32_u8(pixels), 0));
  }
  for (; column < x.size; ++column) resize_pixel<Grey, Grey>(x, lines, row, column);
}

void zcmn_irsz8b_full(const Geometry& geometry, const uint8_t* source, uint8_t* destination) {
  resize_picture<zcmn_irsz8b_line>(geometry, source, destination);
}

}  // namespace vemo::resizer::neon
