/*
 * Holds what the forward MDCT kernels share: the FFT tables, built at compile time, the driver for
 * the FFT stages, and the entry point. zaac_mdct picks the window halves and then passes the data
 * back and forth between its two buffers through windowing, rotation, FFT and second rotation. The
 * buffers must therefore not overlap.
 */
#include "aac/mdct.h"

#include <algorithm>
#include <utility>

#include "aac/mdct_kernels.h"
#include "aac/windows.h"
#include "common/fixed_point.h"
#include "common/table_math.h"

namespace vemo::aac {
namespace {

// `index` with its bits mirrored, among `count` indexes.
constexpr uint16_t bit_reversed(int index, int count) {
  // Moves the lowest bit of the index to the end of the result once per halving of count, a power
  // of two: 3 among 8 goes through 1 and 3 to 6.
  int reversed = 0;
  for (; count > 1; count /= 2, index /= 2) reversed = 2 * reversed + index % 2;
  return static_cast<uint16_t>(reversed);
}

constexpr auto zaace_tbl_bitrev_512 = table_math::make_table<512>([](int i) { return bit_reversed(i, 512); });
constexpr auto zaace_tbl_bitrev_64 = table_math::make_table<64>([](int i) { return bit_reversed(i, 64); });

constexpr auto fft_twiddles(double (*function)(double)) {
  return table_math::make_table<frame_length / 2>([&](int index) {
    // The highest bit of the index is the size B of the transforms being joined, and the rest is
    // the butterfly. Index 6 is butterfly 2 of B = 4, reversed to 1, so its angle is a quarter of
    // a half turn. The `| 1` keeps index 0 away from the logarithm of zero.
    const int joined = 1 << floor_log2(index | 1);
    const double half_turns = static_cast<double>(bit_reversed(index % joined, joined)) / joined;
    return table_math::to_fixed(function(half_turns) / 2, 24);
  });
}

}  // namespace

constexpr std::array<int32_t, frame_length / 2> zaac_tbl_fftcos = fft_twiddles(table_math::cos_pi);
constexpr std::array<int32_t, frame_length / 2> zaac_tbl_fftsin = fft_twiddles(table_math::sin_pi);

void run_fft_stages(int lines, int32_t* points, int32_t* scratch, Radix4Stage* radix4_stage,
                    Radix2Stage* radix2_stage) {
  const int count = lines / 2;
  radix4_stage(count, points, scratch);
  int32_t* from = scratch;
  int32_t* to = points;
  for (int joined = 4; joined < count; joined *= 2) {
    radix2_stage(count, joined, from, to);
    std::swap(from, to);
  }
  // The reordering cannot work in place, so it reads from scratch. With 512 points, seven radix-2
  // stages end in `points` and need this copy; with 64 points, four stages end in `scratch`.
  if (from == points) std::copy_n(points, lines, scratch);

  const uint16_t* source = lines == frame_length ? zaace_tbl_bitrev_512.data() : zaace_tbl_bitrev_64.data();
  for (int i = 0; i < count; ++i) {
    points[i] = scratch[source[i]];
    points[count + i] = scratch[count + source[i]];
  }
}

void zaac_mdct(const int16_t* samples, int32_t* scratch, int32_t* lines, WindowSequence sequence,
               WindowShape first_half, WindowShape second_half) {
  const bool is_short = sequence == WindowSequence::eight_short;
  // Both transitions can use the stop window, since the windowing reads the second half backwards.
  const auto half_window = [&](WindowShape shape, WindowSequence flattened_by) {
    if (is_short) return short_window(shape);
    return sequence == flattened_by ? stop_window(shape) : long_window(shape);
  };
  const int count = is_short ? short_length : frame_length;
  kernel::zaac_tf_windowing(count, samples, half_window(first_half, WindowSequence::long_stop),
                            half_window(second_half, WindowSequence::long_start), lines);
  kernel::zaac_tf_pre_fft(count, lines, scratch);
  kernel::zaac_tf_fft(count, scratch, lines);
  kernel::zaac_tf_post_fft(count, scratch, lines);
}

}  // namespace vemo::aac
