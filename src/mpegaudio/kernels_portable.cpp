// Each inner loop runs over `lanes` independent values, for the compiler to vectorise.
#include <algorithm>
#include <cstring>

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

VEMO_INLINE int32_t pcm_from(double sum) {
  constexpr double full_scale = 1 << (pcm_precision - 1);
  // The conversion of a number that is not negative rounds down, as a shift does.
  const double raised = std::min(std::max(sum + full_scale, 0.0), 2 * full_scale - 1);
  return (static_cast<int32_t>(raised) - static_cast<int32_t>(full_scale)) << (32 - pcm_precision);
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
      values = dct(values);
#pragma GCC unroll 32
      for (int n = 0; n < subbands; ++n) history[n][window_taps + first + lane] = values[n].value;
    }
  }
}

VEMO_CLONED void zmp123d_sf_wndowing(const DctHistory& history, int slots, ChannelSamples& samples) {
  alignas(32) double values[subbands][std::tuple_size_v<DctRow>];
  for (int n = 0; n < subbands; ++n) std::ranges::copy(history[n], values[n]);

  for (size_t j = 0; j < zmp123d_tbl_sf_win.size(); ++j) {
    const WindowPair& pair = zmp123d_tbl_sf_win[j];
    for (int side = 0; side < 2; ++side) {
      const double* even = &values[pair.rows[0]][window_taps];
      const double* odd = &values[pair.rows[1]][window_taps];
      const auto& factors = window_factors[j][side];
      SampleRow& output = samples[pair.outputs[side]];
      for (int slot = 0; slot < whole_lanes(slots); ++slot) {
        double even_sum = 0;
        double odd_sum = 0;
#pragma GCC unroll 8
        for (int age = 0; age < window_taps; age += 2) {
          even_sum += even[slot - age] * factors[age];
          odd_sum += odd[slot - age - 1] * factors[age + 1];
        }
        output[slot] = pcm_from(even_sum + odd_sum);
      }
    }
  }
}

VEMO_CLONED void zmp123d_mux_l3_2ch_pck(const FrameSamples& samples, int channels, int16_t* pcm) {
  alignas(32) int16_t pairs[subbands][whole_lanes(max_slots)][2];
  for (int j = 0; j < subbands; ++j) {
    for (int slot = 0; slot < whole_lanes(max_slots); ++slot) {
      pairs[j][slot][0] = static_cast<int16_t>(round_off(samples[0][j][slot]) >> 16);
      pairs[j][slot][1] = static_cast<int16_t>(round_off(samples[1][j][slot]) >> 16);
    }
  }
  for (int slot = 0; slot < max_slots; ++slot, pcm += channels * subbands) {
    if (channels == 2) {
      for (int j = 0; j < subbands; ++j) std::memcpy(&pcm[2 * j], pairs[j][slot], sizeof pairs[j][slot]);
    } else {
      for (int j = 0; j < subbands; ++j)
        pcm[j] = static_cast<int16_t>((pairs[j][slot][0] + pairs[j][slot][1]) >> 1);
    }
  }
}

}  // namespace vemo::mpegaudio::portable
