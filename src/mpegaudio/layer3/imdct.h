// The IMDCTs of layer III (ISO/IEC 11172-3, 2.4.3.4), in fast form.
//
// With a(i) = (2i + 1 + N) pi / 4N, the IMDCT of N lines is y[i] = sum over k of x[k] cos((2k + 1) a(i)). As
// 2 cos(a) cos((2k + 1) a) = cos(2k a) + cos((2k + 2) a), that is a DCT of the sums x[k] + x[k - 1], divided
// by 2 cos(a(i)). The division is part of the window. The same step once more splits the DCT into two halves.
#pragma once

#include <array>
#include <cstdint>

#include "common/kernel.h"
#include "mpegaudio/arithmetic.h"
#include "mpegaudio/layer3/granule.h"

namespace vemo::mpegaudio {

// The second halves of a channel's previous transforms: [slot][subband], Q27.
using Overlap = std::array<std::array<int32_t, subbands>, subband_lines>;

// Factor i for a subband is mantissas[i][subband % lanes] x 2^shifts[i]. In odd subbands every other factor
// is negated, which is the standard's frequency inversion. The short window uses the first 12.
struct ImdctWindow {
  alignas(32) std::array<std::array<int32_t, lanes>, 2 * subband_lines> mantissas;  // Q31
  std::array<int, 2 * subband_lines> shifts;
};

const ImdctWindow& imdct_window(BlockType type);

// The three short transforms of one subband, with window and overlap, from 18 reordered lines to 18 slots.
void zmp123d_imdct12(const int32_t* lines, int subband, Overlap& overlap, int32_t* slots);

// The value of the DCT of N points that output i of the IMDCT is a multiple of.
template <int N>
constexpr int dct_index(int i) {
  const int index = (i + N / 2) % (2 * N);
  return index < N ? index : 2 * N - 1 - index;
}

// out[m] = sum over j of in[j] cos(j (2m + 1) pi / 18).
template <typename Signal>
VEMO_INLINE std::array<Signal, 9> dct9(const std::array<Signal, 9>& in) {
  constexpr auto c =
      table_math::make_table<9>([](int k) { return table_math::to_fixed(table_math::cos_pi(k / 18.0), 31); });

  // c[2] = c[4] + c[8]
  const Signal base = in[0] + in[6].half();
  const Signal p2 = (in[2] + in[4]) * c[2];
  const Signal p4 = (in[2] + in[8]) * c[4];
  const Signal p8 = (in[4] - in[8]) * c[8];
  const Signal outer = in[0] - in[6];
  const Signal inner = in[2] - in[4] - in[8];
  const Signal even[] = {base + (p2 - p8), outer + inner.half(), base + (p4 - p2), base + (p8 - p4)};

  // c[1] = c[5] + c[7]
  const Signal p1 = (in[1] + in[5]) * c[1];
  const Signal p3 = in[3] * c[3];
  const Signal p5 = (in[1] + in[7]) * c[5];
  const Signal p7 = (in[5] - in[7]) * c[7];
  const Signal odd[] = {p1 - p7 + p3, (in[1] - in[5] - in[7]) * c[3], p5 - p7 - p3, p1 - p5 - p3};

  return {even[0] + odd[0], even[1] + odd[1], even[2] + odd[2], even[3] + odd[3], outer - inner,
          even[3] - odd[3], even[2] - odd[2], even[1] - odd[1], even[0] - odd[0]};
}

inline constexpr auto zmp123d_tbl_imdct_cos36 =
    table_math::make_table<9>([](int m) { return Coefficient::of(half_secant((2 * m + 1) / 36.0)); });

// Only these factors of a long window can reach 1.
inline constexpr int first_shifted_factor = 6;
inline constexpr int last_shifted_factor = 14;

// The long transform, with window and overlap: `values` go in as the lines of `subband`, and come out as its
// slots. `lane` is that of the subband in the window. For any Signal type (see signal.h).
template <typename Signal>
VEMO_INLINE void imdct36(std::array<Signal, subband_lines>& values, const ImdctWindow& window, int lane,
                         Overlap& overlap, int subband) {
  std::array<Signal, 9> even;
  std::array<Signal, 9> odd;
#pragma GCC unroll 9
  for (int j = 0; j < 9; ++j) {
    even[j] = j == 0 ? values[0] : values[2 * j].wrapping_add(values[2 * j - 1]);
    odd[j] = values[2 * j + 1].wrapping_add(values[2 * j]);
  }
#pragma GCC unroll 8
  for (int j = 8; j > 0; --j) odd[j] = odd[j] + odd[j - 1];
  even = dct9(even);
  odd = dct9(odd);

  std::array<Signal, subband_lines> dct;
#pragma GCC unroll 9
  for (int m = 0; m < 9; ++m) {
    const Signal twiddled = odd[m] * zmp123d_tbl_imdct_cos36[m].mantissa << zmp123d_tbl_imdct_cos36[m].shift;
    dct[m] = even[m] + twiddled;
    dct[subband_lines - 1 - m] = even[m] - twiddled;
  }

#pragma GCC unroll 18
  for (int i = 0; i < subband_lines; ++i) {
    const int later = subband_lines + i;
    Signal now = dct[dct_index<subband_lines>(i)] * Signal::load(&window.mantissas[i][lane]);
    if (i >= first_shifted_factor && i <= last_shifted_factor) now = now << window.shifts[i];
    values[i] = now + Signal::load(&overlap[i][subband]);
    (dct[dct_index<subband_lines>(later)] * Signal::load(&window.mantissas[later][lane]))
        .store(&overlap[i][subband]);
  }
}

}  // namespace vemo::mpegaudio
