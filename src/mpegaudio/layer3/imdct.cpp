/*
 * Transforms short blocks into a subband's slots, and builds the windows of all block types at
 * compile time. For each short window short_dct gives six values, which zmp123d_imdct12 spreads
 * over twelve windowed ones and adds into a block of 36. The first half goes out with the old
 * overlap, and the second half becomes the new one. The fast transform's last division by a cosine
 * and the sign changes of odd subbands are built into the window factors.
 */
#include "mpegaudio/layer3/imdct.h"

#include "mpegaudio/layer3/reorder.h"

namespace vemo::mpegaudio {
namespace {

constexpr int short_lines = subband_lines / short_windows;

constexpr double long_sine(int i) { return table_math::sin_pi((2 * i + 1) / 72.0); }
constexpr double short_sine(int i) { return table_math::sin_pi((2 * i + 1) / 24.0); }

constexpr double start_shape(int i) {
  // A long rise, a flat top of six, the falling half of the short sine, then zeros. The stop
  // window reads the same shape backwards.
  if (i < 18) return long_sine(i);
  if (i < 24) return 1;
  return i < 30 ? short_sine(i - 18) : 0;
}

constexpr double window_factor(BlockType type, int i) {
  if (type == BlockType::three_short) {
    // From i = 3 on, the secant's argument is past a half and the factor is negative, which gives
    // those values their sign.
    return i < 2 * short_lines ? short_sine(i) * half_secant((2 * i + 7) / 24.0) : 0;
  }
  const double shape =
      type == BlockType::normal ? long_sine(i) : start_shape(type == BlockType::start ? i : 35 - i);
  return shape * half_secant((2 * i + 19) / 72.0);
}

constexpr auto zmp123d_tbl_imdct_win = table_math::make_table<4>([](int type) {
  ImdctWindow window{};
  for (int i = 0; i < 2 * subband_lines; ++i) {
    const Coefficient factor = Coefficient::of(window_factor(static_cast<BlockType>(type), i));
    window.shifts[i] = factor.shift;
    // Odd slots of odd subbands change sign, as the synthesis filterbank expects. The saved half
    // follows the same rule, since 18 is even.
    for (int lane = 0; lane < lanes; ++lane)
      window.mantissas[i][lane] = i & lane & 1 ? -factor.mantissa : factor.mantissa;
  }
  return window;
});

constexpr bool shifts_are_in_range(BlockType type) {
  for (int i = 0; i < 2 * subband_lines; ++i) {
    const bool may_shift = i >= first_shifted_factor && i <= last_shifted_factor;
    if (!may_shift && zmp123d_tbl_imdct_win[static_cast<int>(type)].shifts[i] != 0) return false;
  }
  return true;
}
// The short window is exempt, because zmp123d_imdct12 applies the shift of each factor.
static_assert(shifts_are_in_range(BlockType::normal) && shifts_are_in_range(BlockType::start) &&
              shifts_are_in_range(BlockType::stop));

VEMO_INLINE Wrapping times(Wrapping value, Coefficient factor) {
  return mulddsl_m(value.value, factor.mantissa, factor.shift);
}

// out[m] = sum over j of in[j] cos(j (2m + 1) pi / 6).
VEMO_INLINE std::array<Wrapping, 3> dct3(Wrapping in0, Wrapping in1, Wrapping in2) {
  constexpr Coefficient cosine = Coefficient::of(table_math::cos_pi(1.0 / 6));
  // The cosine of 60 degrees is a half, so a shift does.
  const Wrapping even = in0 + (in2 >> 1);
  const Wrapping odd = times(in1, cosine);
  return {even + odd, in0 - in2, even - odd};
}

VEMO_INLINE std::array<Wrapping, short_lines> short_dct(const int32_t* lines, int window) {
  static constexpr auto twiddles =
      table_math::make_table<3>([](int m) { return Coefficient::of(half_secant((2 * m + 1) / 12.0)); });

  std::array<Wrapping, short_lines> x;
  for (int i = 0; i < short_lines; ++i) x[i] = lines[short_line_index(window, i)];
  // Runs downwards, so that each value gets its neighbour as loaded and not an already summed one.
  for (int i = short_lines - 1; i > 0; --i) x[i] += x[i - 1];
  const std::array<Wrapping, 3> even = dct3(x[0], x[2], x[4]);
  const std::array<Wrapping, 3> odd = dct3(x[1], x[3] + x[1], x[5] + x[3]);
  // Outputs m and 5 - m share the even part and have opposite odd parts.
  for (int m = 0; m < 3; ++m) {
    const Wrapping twiddled = times(odd[m], twiddles[m]);
    x[m] = even[m] + twiddled;
    x[short_lines - 1 - m] = even[m] - twiddled;
  }
  return x;
}

}  // namespace

const ImdctWindow& imdct_window(BlockType type) { return zmp123d_tbl_imdct_win[static_cast<int>(type)]; }

void zmp123d_imdct12(const int32_t* lines, int subband, Overlap& overlap, int32_t* slots) {
  const ImdctWindow& factors = imdct_window(BlockType::three_short);
  std::array<Wrapping, 2 * subband_lines> block{};
#pragma GCC unroll 3
  for (int window = 0; window < short_windows; ++window) {
    const std::array<Wrapping, short_lines> dct = short_dct(lines, window);
#pragma GCC unroll 12
    for (int i = 0; i < 2 * short_lines; ++i) {
      // The sign depends only on the subband's parity, so the first two lanes are enough.
      const Coefficient factor = {factors.mantissas[i][subband % 2], factors.shifts[i]};
      // The windows start at 6, 12 and 18, so neighbours overlap by six and both ends of the block
      // stay 0. These even offsets keep the parity of i, and with it the sign.
      block[short_lines * (window + 1) + i] += times(dct[dct_index<short_lines>(i)], factor);
    }
  }
  for (int i = 0; i < subband_lines; ++i) {
    slots[i] = (block[i] + overlap[i][subband]).value;
    overlap[i][subband] = block[subband_lines + i].value;
  }
}

}  // namespace vemo::mpegaudio
