// The inner loops run over independent values, for the compiler to vectorise; the pragmas keep them in the
// shape in which it does.
#include <algorithm>
#include <bit>

#include "common/bytes.h"
#include "mpegaudio/dct32.h"
#include "mpegaudio/kernels.h"
#include "mpegaudio/layer3/alias.h"
#include "mpegaudio/signal.h"
#include "mpegaudio/synthesis_window.h"

namespace vemo::mpegaudio::portable {
namespace {

// The window's factors have only 18 significant bits, so its sums are exact in doubles, which vectorise
// better than 64-bit integers. These are scaled to give the upper word of the integer sum.
constexpr auto window_factors = table_math::make_table<zmp123d_tbl_sf_win.size()>([](int j) {
  return table_math::make_table<2>([&](int side) {
    return table_math::make_table<window_taps>(
        [&](int age) { return table_math::ldexp(zmp123d_tbl_sf_win[j].factors[side][age], -32); });
  });
});

// Such a sum is a multiple of 2^-18. Lowered by just under a half, it rounds to its floor; and the addition
// that rounds it leaves that in the low word of the double.
VEMO_INLINE int32_t pcm_from(double sum) {
  constexpr double almost_half = 0.5 - 0x1p-19;
  constexpr double rounder = 0x1.8p52;
  const auto floor = static_cast<int32_t>(std::bit_cast<int64_t>(sum - almost_half + rounder));
  return saturate_bits<pcm_precision>(floor) << (32 - pcm_precision);
}

}  // namespace

VEMO_CLONED void zmp123d_alias_reduction(Lines& lines, int boundaries) {
  for (int boundary = 1; boundary <= boundaries; ++boundary) {
    int32_t* above = &lines[boundary * subband_lines];
#pragma GCC unroll 1
    for (int i = 0; i < alias_butterflies; ++i) {
      ScalarSignal low{above[-1 - i]};
      ScalarSignal high{above[i]};
      alias_butterfly(low, high, {zmp123d_tbl_ar_csca.cs[i]}, {zmp123d_tbl_ar_csca.ca[i]});
      above[-1 - i] = low.value;
      above[i] = high.value;
    }
  }
}

VEMO_CLONED void zmp123d_imdct36(const Lines& lines, int count, const ImdctWindow& __restrict window,
                                 Overlap& __restrict overlap, ChannelSamples& samples, int first_slot) {
  for (int first = 0; first < count; first += lanes) {
    alignas(32) int32_t block[subband_lines][lanes];
    for (int lane = 0; lane < lanes; ++lane) {
      for (int i = 0; i < subband_lines; ++i) block[i][lane] = lines[(first + lane) * subband_lines + i];
    }
    for (int lane = 0; lane < lanes; ++lane) {
      std::array<ScalarSignal, subband_lines> values;
#pragma GCC unroll 18
      for (int i = 0; i < subband_lines; ++i) values[i] = {block[i][lane]};
      imdct36(values, window, lane, overlap, first + lane);
#pragma GCC unroll 18
      for (int i = 0; i < subband_lines; ++i) block[i][lane] = values[i].value;
    }
    for (int lane = 0; lane < lanes; ++lane) {
      for (int i = 0; i < subband_lines; ++i) samples[first + lane][first_slot + i] = block[i][lane];
    }
  }
}

VEMO_CLONED void zmp123d_sf_dct64(const ChannelSamples& __restrict samples, int slots,
                                  DctHistory& __restrict history) {
  for (int first = 0; first < slots; first += lanes) {
    for (int lane = 0; lane < lanes; ++lane) {
      std::array<ScalarSignal, subbands> values;
#pragma GCC unroll 32
      for (int k = 0; k < subbands; ++k) values[k] = {samples[k][first + lane]};
      dct(values);
#pragma GCC unroll 32
      for (int n = 0; n < subbands; ++n) history[n][window_taps + first + lane] = values[n].value;
    }
  }
}

VEMO_CLONED void zmp123d_sf_wndowing(const DctHistory& history, int slots, ChannelSamples& samples) {
  alignas(32) double values[subbands][std::tuple_size_v<DctRow>];
  for (int n = 0; n < subbands; ++n) std::ranges::copy(history[n], values[n]);
  slots = (slots + 3) & ~3;  // whole vectors of doubles

  alignas(32) double sums[2][whole_lanes(max_slots)] = {};
  for (size_t j = 0; j < zmp123d_tbl_sf_win.size(); ++j) {
    const WindowPair& pair = zmp123d_tbl_sf_win[j];
    // Four taps at a time have their factors in registers.
#pragma GCC unroll 4
    for (int age = 0; age < window_taps; age += 4) {
      const double* even = &values[pair.rows[0]][window_taps - age];
      const double* odd = &values[pair.rows[1]][window_taps - age];
      for (int slot = 0; slot < slots; ++slot) {
        for (int side = 0; side < 2; ++side) {
          const double* factors = &window_factors[j][side][age];
          const double part = (even[slot] * factors[0] + odd[slot - 1] * factors[1]) +
                              (even[slot - 2] * factors[2] + odd[slot - 3] * factors[3]);
          sums[side][slot] = age == 0 ? part : sums[side][slot] + part;
        }
      }
    }
    for (int side = 0; side < 2; ++side) {
      SampleRow& output = samples[pair.outputs[side]];
      for (size_t slot = 0; slot < output.size(); ++slot) output[slot] = pcm_from(sums[side][slot]);
    }
  }
}

VEMO_CLONED void zmp123d_mux_l3_2ch_pck(const FrameSamples& samples, int channels, int16_t* pcm) {
  const auto converted = [&](int channel, int j, int slot) {
    return round_off(samples[channel][j][slot]) >> 16;
  };
  if (channels == 1) {
    for (int slot = 0; slot < max_slots; ++slot) {
      for (int j = 0; j < subbands; ++j) {
        *pcm++ = static_cast<int16_t>((converted(0, j, slot) + converted(1, j, slot)) >> 1);
      }
    }
    return;
  }
  // Left and right go into the order of time as one word.
  alignas(32) int32_t pairs[subbands][max_slots];
  for (int j = 0; j < subbands; ++j) {
    for (int slot = 0; slot < max_slots; ++slot) {
      pairs[j][slot] = converted(1, j, slot) << 16 | (converted(0, j, slot) & 0xFFFF);
    }
  }
  for (int slot = 0; slot < max_slots; ++slot) {
    for (int j = 0; j < subbands; ++j) store_le(&pcm[2 * (slot * subbands + j)], pairs[j][slot]);
  }
}

}  // namespace vemo::mpegaudio::portable
