// The arithmetic of the resizer, for every pixel format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "common/kernel.h"
#include "common/table_math.h"

namespace vemo::resizer {

// Where the output pixels of one direction fall in the source. A strong reduction samples only every
// 2^shift-th source pixel, so the work depends on the size of the destination alone.
struct Axis {
  static constexpr int fraction_bits = 18;

  Axis(int source_size, int destination_size) : size(destination_size) {
    const int ratio = source_size / destination_size;
    while (shift < 4 && ratio > 2 << shift) ++shift;
    step = (int64_t{(source_size - 1) >> shift} << fraction_bits) / destination_size;
  }

  // The source pixels on either side of output pixel `index`, and its distance from the first in eighths.
  ptrdiff_t before(int index) const { return static_cast<ptrdiff_t>(index * step >> fraction_bits << shift); }
  ptrdiff_t after(int index) const { return before(index) + (1 << shift); }
  int eighths(int index) const { return static_cast<int>(index * step >> (fraction_bits - 3) & 7); }

  int size;
  int shift = 0;
  int64_t step = 0;  // Q18, on the sampled grid
};

struct Geometry {
  Axis x;
  Axis y;
  ptrdiff_t source_line;  // in bytes
  ptrdiff_t destination_line;
};

// Top left, top right, bottom left, bottom right; they sum to 64.
using Weights = std::array<uint8_t, 4>;
inline constexpr int weight_bits = 6;

// Indexed by the vertical, then the horizontal distance in eighths.
inline constexpr auto tbl_rsz_weight = table_math::make_table<8>([](int fy) {
  return table_math::make_table<8>([fy](int fx) {
    const auto weight = [](int a, int b) { return static_cast<uint8_t>(a * b); };
    return Weights{weight(8 - fx, 8 - fy), weight(fx, 8 - fy), weight(8 - fx, fy), weight(fx, fy)};
  });
});

// A pixel format loads and stores channels of eight bits.
template <int Count>
struct ByteChannels {
  static constexpr int bytes = Count;
  static std::array<uint8_t, Count> load(const uint8_t* pixel) {
    std::array<uint8_t, Count> channels;
    std::copy_n(pixel, Count, channels.begin());
    return channels;
  }
  static void store(uint8_t* pixel, std::array<uint8_t, Count> channels) {
    std::copy_n(channels.begin(), Count, pixel);
  }
};

using Grey = ByteChannels<1>;
using Rgb888 = ByteChannels<3>;
using Rgba8888 = ByteChannels<4>;

struct Rgb565 {
  static constexpr int bytes = 2;
  static std::array<uint8_t, 3> load(const uint8_t* pixel) {
    const auto word = load_le<uint16_t>(pixel);
    return {static_cast<uint8_t>(word >> 8 & 0xF8), static_cast<uint8_t>(word >> 3 & 0xFC),
            static_cast<uint8_t>(word << 3)};
  }
  static void store(uint8_t* pixel, std::array<uint8_t, 3> rgb) {
    store_le(pixel, static_cast<uint16_t>(rgb[0] >> 3 << 11 | rgb[1] >> 2 << 5 | rgb[2] >> 3));
  }
};

// The two source lines around an output row, and the row's distance from the upper one in eighths.
struct LinePair {
  const uint8_t* top;
  const uint8_t* bottom;
  int eighths;
};

using LineRoutine = void(const Axis& x, LinePair lines, uint8_t* row);
using PictureRoutine = void(const Geometry& geometry, const uint8_t* source, uint8_t* destination);

template <typename In, typename Out>
void resize_pixel(const Axis& x, LinePair lines, uint8_t* row, int column) {
  const ptrdiff_t left = x.before(column) * In::bytes;
  const ptrdiff_t right = x.after(column) * In::bytes;
  const std::array corners = {In::load(lines.top + left), In::load(lines.top + right),
                              In::load(lines.bottom + left), In::load(lines.bottom + right)};
  const Weights& weights = tbl_rsz_weight[lines.eighths][x.eighths(column)];
  auto pixel = corners[0];
  for (size_t channel = 0; channel < pixel.size(); ++channel) {
    int sum = 0;
    for (size_t corner = 0; corner < corners.size(); ++corner)
      sum += weights[corner] * corners[corner][channel];
    pixel[channel] = static_cast<uint8_t>(sum >> weight_bits);
  }
  Out::store(row + column * Out::bytes, pixel);
}

template <typename In, typename Out = In>
void resize_line(const Axis& x, LinePair lines, uint8_t* row) {
  for (int column = 0; column < x.size; ++column) resize_pixel<In, Out>(x, lines, row, column);
}

template <LineRoutine* ResizeLine>
void resize_picture(const Geometry& geometry, const uint8_t* source, uint8_t* destination) {
  const auto& [x, y, source_line, destination_line] = geometry;
  for (int row = 0; row < y.size; ++row) {
    ResizeLine(x, {source + y.before(row) * source_line, source + y.after(row) * source_line, y.eighths(row)},
               destination + row * destination_line);
  }
}

namespace portable {
LineRoutine zcmn_irsz8b_line;
PictureRoutine zcmn_irsz8b_full;
}  // namespace portable

namespace neon {
LineRoutine zcmn_irsz8b_line;
PictureRoutine zcmn_irsz8b_full;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::resizer
