/*
 * Runs the decoder's inner loops on vectors: alias reduction, the 36-point IMDCT, the 32-point
 * DCT, the synthesis window and the packing into 16-bit PCM. What a lane stands for changes on the
 * way: a line beside a subband boundary, then a subband, then a time slot, and last a neighbouring
 * PCM sample. The DCT has to run before the window for the same slots, since the window reads its
 * results from the history. Nothing is kept here between calls; the overlap and the history belong
 * to the caller.
 */
#include <algorithm>
#include <bit>

#include "common/lanes.h"
#include "mpegaudio/dct32.h"
#include "mpegaudio/kernels.h"
#include "mpegaudio/layer3/alias.h"
#include "mpegaudio/synthesis_window.h"

namespace vemo::mpegaudio::portable {
namespace {

static_assert(lanes == lane_count);

// A ScalarSignal in each lane.
template <Lanes L>
struct Octet {
  L value;

  VEMO_INLINE static Octet load(const int32_t* source) { return {L::load(source)}; }
  VEMO_INLINE void store(int32_t* destination) const { value.store(destination); }

  VEMO_INLINE Octet operator+(const Octet& other) const { return {saturating_add(value, other.value)}; }
  VEMO_INLINE Octet operator-(const Octet& other) const { return {saturating_sub(value, other.value)}; }
  VEMO_INLINE Octet operator*(int32_t factor) const {
    return {mul_wide(value, factor).template narrowed<31>()};
  }
  VEMO_INLINE Octet operator*(const Octet& factor) const {
    return {mul_wide(value, factor.value).template narrowed<31>()};
  }
  VEMO_INLINE Octet operator<<(int count) const {
    return count == 0 ? *this : Octet{saturating_shift_left(value, count)};
  }

  VEMO_INLINE Octet half() const { return {value >> 1}; }
  // With + and - a result out of range stops at the limit; with the wrapping forms it wraps round.
  // alias_butterfly combines its products this way.
  VEMO_INLINE Octet wrapping_add(const Octet& other) const { return {value + other.value}; }
  VEMO_INLINE Octet wrapping_sub(const Octet& other) const { return {value - other.value}; }
  VEMO_INLINE Octet wrapping_shift_left(int count) const { return {value << count}; }
};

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
  // For a sum of 3 the lowered value is just over 2.5 and gives 3; for 4 - 2^-18 it is just under
  // 3.5 and gives 3 as well. A negative floor comes out in two's complement, because the rounder's
  // own low word is 0.
  const auto floor = static_cast<int32_t>(std::bit_cast<int64_t>(sum - almost_half + rounder));
  // Saturating comes first, so that the shift to the top of the word loses no significant bits.
  return saturate_bits<pcm_precision>(floor) << (32 - pcm_precision);
}

// Rounded and saturated.
template <Lanes L>
VEMO_INLINE L to_16_bits(const L& pcm) {
  // Only the upper end needs a limit: 0x7FFFFFFF becomes 65535, then 65536, then 32768, while the
  // lowest input ends at exactly -32768.
  return min(((pcm >> 15) + L::all(1)) >> 1, L::all(INT16_MAX));
}

}  // namespace

void zmp123d_alias_reduction(Lines& lines, int boundaries) {
  with_lanes([=, &lines]<Lanes L>(L) {
    const auto cs = Octet<L>::load(zmp123d_tbl_ar_csca.cs.data());
    const auto ca = Octet<L>::load(zmp123d_tbl_ar_csca.ca.data());
    for (int boundary = 1; boundary <= boundaries; ++boundary) {
      int32_t* above = &lines[boundary * subband_lines];
      int32_t* below = above - alias_butterflies;
      // Reversed, so that a lane holds two lines at the same distance from the boundary.
      Octet<L> low = {L::load(below).reversed()};
      Octet<L> high = {L::load(above)};
      alias_butterfly(low, high, cs, ca);
      low.value.reversed().store(below);
      high.store(above);
    }
  });
}

void zmp123d_imdct36(const Lines& lines, int count, const ImdctWindow& window, Overlap& overlap,
                     ChannelSamples& samples, int first_slot) {
  with_lanes([&, count, first_slot]<Lanes L>(L) {
    // Each lane is a subband. The loop works in whole vectors, so a `count` between multiples of
    // `lanes` still overwrites the subbands up to the next multiple.
    for (int subband = 0; subband < count; subband += lanes) {
      std::array<Octet<L>, subband_lines> values;
#pragma GCC unroll 5
      for (const int i : subband_quads) {
        // 18 is not a multiple of 4, so groups of four that cover a subband must overlap. The
        // shared lines are merely loaded, and later stored, twice with the same value.
        const auto [a, b, c, d] = L::load_columns(&lines[subband * subband_lines + i], subband_lines);
        values[i] = {a};
        values[i + 1] = {b};
        values[i + 2] = {c};
        values[i + 3] = {d};
      }
      // The group starts at a multiple of `lanes`, so its first window lane is 0.
      imdct36(values, window, 0, overlap, subband);
#pragma GCC unroll 5
      for (const int i : subband_quads) {
        L::store_columns({values[i].value, values[i + 1].value, values[i + 2].value, values[i + 3].value},
                         &samples[subband][first_slot + i], row_stride);
      }
    }
  });
}

void zmp123d_sf_dct64(const ChannelSamples& samples, int slots, DctHistory& history) {
  with_lanes([&, slots]<Lanes L>(L) {
    for (int slot = 0; slot < slots; slot += lanes) {
      std::array<Octet<L>, subbands> values;
#pragma GCC unroll 32
      for (int k = 0; k < subbands; ++k) values[k] = Octet<L>::load(&samples[k][slot]);
      dct(values);
#pragma GCC unroll 32
      // The new results go behind the first `window_taps` entries, which the window reads as the
      // older slots.
      for (int n = 0; n < subbands; ++n) values[n].store(&history[n][window_taps + slot]);
    }
  });
}

VEMO_CLONED void zmp123d_sf_wndowing(const DctHistory& history, int slots, ChannelSamples& samples) {
  alignas(32) double values[subbands][std::tuple_size_v<DctRow>];
  for (int n = 0; n < subbands; ++n) std::ranges::copy(history[n], values[n]);
  slots = (slots + 3) & ~3;  // whole vectors of doubles

  // Zeroed because whole rows are converted below, including the slots past the rounded `slots`,
  // which thus come out as 0.
  alignas(32) double sums[2][whole_lanes(max_slots)] = {};
  for (size_t j = 0; j < zmp123d_tbl_sf_win.size(); ++j) {
    const WindowPair& pair = zmp123d_tbl_sf_win[j];
    // Four taps at a time have their factors in registers.
#pragma GCC unroll 4
    for (int age = 0; age < window_taps; age += 4) {
      // A slot at a given age reads entry window_taps + slot - age, so age 0 is the newest DCT
      // result. Even ages come from one row and odd ages from the other.
      const double* even = &values[pair.rows[0]][window_taps - age];
      const double* odd = &values[pair.rows[1]][window_taps - age];
      for (int slot = 0; slot < slots; ++slot) {
        for (int side = 0; side < 2; ++side) {
          const double* factors = &window_factors[j][side][age];
          const double part = (even[slot] * factors[0] + odd[slot - 1] * factors[1]) +
                              (even[slot - 2] * factors[2] + odd[slot - 3] * factors[3]);
          // Age 0 overwrites, which discards the sums of the previous pair.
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

void zmp123d_mux_l3_2ch_pck(const FrameSamples& samples, int channels, int16_t* pcm) {
  with_lanes([=, &samples]<Lanes L>(L) {
    for (int slot = 0; slot < max_slots; slot += 4) {
      for (int j = 0; j < subbands; j += lanes) {
        const auto left_columns = L::load_columns(&samples[0][j][slot], row_stride);
        const auto right_columns = L::load_columns(&samples[1][j][slot], row_stride);
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
          const L left = to_16_bits(left_columns[i]);
          const L right = to_16_bits(right_columns[i]);
          const int time = (slot + i) * subbands + j;
          // On a little-endian machine the lower half is stored first, so left precedes right. The
          // mask removes the sign extension of a negative left sample, which would spoil the right
          // one.
          if (channels == 2) {
            (right << 16 | (left & L::all(0xFFFF))).store(&pcm[2 * time]);
          } else {
            // Both are 16-bit values by now, so the sum cannot overflow. The mean rounds down: 3
            // and 4 give 3.
            const L mix = (left + right) >> 1;
            for (int lane = 0; lane < lanes; ++lane) pcm[time + lane] = static_cast<int16_t>(mix.value[lane]);
          }
        }
      }
    }
  });
}

}  // namespace vemo::mpegaudio::portable
