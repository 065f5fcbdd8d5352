/*
 * Runs the same kernels on lane types that with_lanes chooses, so that one body serves several
 * vector widths. in_blocks hands the bodies the first sub-band and the width of each block, and
 * loads and stores touch no more than that width. Unlike a walk down columns, the filter and the
 * mix finish all sub-bands of a slot before the next slot, so state between slots lives in memory:
 * the link rings and a copy of the matrices.
 */
#include "aac/ps/kernels.h"
#include "aac/sbr/lane_rows.h"

namespace vemo::aac::ps::portable {
namespace {

using sbr::in_blocks;
using sbr::operator<<;
using sbr::load;
using sbr::store;
using sbr::times;

// As mixed(), for weights that are complex or real.
template <Lanes L, typename H>
VEMO_INLINE Complex8<L> mix(const Complex8<L>& mono, const H& mono_weight, const Complex8<L>& decorrelated,
                            const H& decorrelated_weight) {
  // The weights are Q28 and a product drops 32 bits, hence the shift by 4.
  return (times(mono, mono_weight) + times(decorrelated, decorrelated_weight)) << 4;
}

// The absolute value is halved first, so that the arithmetic shift of a lane acts as a logical one; the
// rounding bit is the same.
template <Lanes L>
VEMO_INLINE L square(const L& part) {
  // For -2^31 the wrapped absolute value keeps its sign bit; the shift and the mask turn it into
  // 2^30, which the cap then handles. A part of 1536 gives 768, then (768 + 256) >> 9 = 2, the
  // same as (1536 + 512) >> 10.
  const L halved = (wrap_abs(part) >> 1) & L::all(INT32_MAX);
  const L root = min((halved + L::all(1 << (power_shift - 2))) >> (power_shift - 1), L::all(max_power_root));
  return wrap_mul(root, root);
}

// A saturating sum without a saturating instruction. `b` must not be negative, or the subtraction
// would overflow; powers never are. With a = 2000000000 and b = 1000000000, a is cut to 1147483647
// and the sum is INT32_MAX.
template <Lanes L>
VEMO_INLINE L add_powers(const L& a, const L& b) {
  return min(a, L::all(INT32_MAX) - b) + b;
}

// Moves the matrices of a block of sub-bands one step on and mixes it in place. Real matrices have no
// imaginary parts.
template <Lanes L, int Width, bool Real>
VEMO_INLINE void mix_block(int i, SubbandMatrices& weight, const SubbandMatrices& step, SubbandSlot& left,
                           SubbandSlot& right) {
  std::array<Complex8<L>, coefficient_count> h;
#pragma GCC unroll 4
  // The advanced matrices are written back for the next slot, so each block must be mixed exactly
  // once per slot. For real blocks the imaginary parts are neither advanced nor read.
  for (int c = 0; c < coefficient_count; ++c) {
    if constexpr (Real) {
      h[c].re = L::template load<Width>(&weight[c].re[i]) + L::template load<Width>(&step[c].re[i]);
      h[c].re.template store<Width>(&weight[c].re[i]);
    } else {
      h[c] = load<L, Width>(weight[c], i) + load<L, Width>(step[c], i);
      store<Width>(h[c], weight[c], i);
    }
  }
  // Both inputs are loaded before the first store, because the right output still needs the mono
  // signal that the left one replaces.
  const Complex8<L> mono = load<L, Width>(left, i);
  const Complex8<L> decorrelated = load<L, Width>(right, i);
  if constexpr (Real) {
    store<Width>(mix(mono, h[h11].re, decorrelated, h[h21].re), left, i);
    store<Width>(mix(mono, h[h12].re, decorrelated, h[h22].re), right, i);
  } else {
    store<Width>(mix(mono, h[h11], decorrelated, h[h21]), left, i);
    store<Width>(mix(mono, h[h12], decorrelated, h[h22]), right, i);
  }
}

}  // namespace

VEMO_CLONED void zaacd_taf_12(const HybridInput& input, SubbandSlot* output) {
  for (int slot = 0; slot < frame_slots; ++slot) {
    Row<12> sums{};
    // Each tap adds one sample times twelve factors, so the inner loop has no dependency between
    // outputs and suits vectors.
    for (int tap = 0; tap < hybrid_taps; ++tap) {
      const Sample x = input[slot + hybrid_taps - 1 - tap];
      for (int i = 0; i < 12; ++i)
        sums.set(i, sums[i] + (x * zaacd_tbl_cos_12chl[tap][i] << 1) * Wrapping(prototype_12[tap]));
    }
    for (int i = 0; i < 12; ++i) output[slot].set(i, sums[i] << 2);
  }
}

void zaacd_calc_pow(int subbands, const uint8_t* band_of, const SubbandSlot* input, BandPowers& powers) {
  // By sub-band. The block at the end may fill four rows more.
  std::array<std::array<int32_t, frame_slots>, max_subbands + lane_count / 2> own;
  static_assert(frame_slots % lane_count == 0);
  with_lanes([&]<Lanes L>(L) {
    for (int slot = 0; slot < frame_slots; slot += 4) {
      in_blocks(0, subbands, [&]<int Width>(int i) {
        typename L::Columns by_slot;
#pragma GCC unroll 4
        // Four slots of a block are computed as columns and stored transposed, so that the slots
        // of one sub-band lie side by side in `own`. The array starts uninitialised, but each row
        // that is read below has been filled here.
        for (int j = 0; j < 4; ++j) {
          const SubbandSlot& row = input[slot + j];
          by_slot[j] = add_powers(square(L::template load<Width>(&row.re[i])),
                                  square(L::template load<Width>(&row.im[i])));
        }
        L::store_columns(by_slot, &own[i][slot], frame_slots);
      });
    }
    // Sub-bands are added to their bands one at a time, since several may share a band. The sums
    // start from what `powers` already holds, so the caller must clear it.
    for (int i = 0; i < subbands; ++i) {
      int32_t* band = powers[band_of[i]].data();
      for (int slot = 0; slot < frame_slots; slot += lane_count)
        add_powers(L::load(band + slot), L::load(&own[i][slot])).store(band + slot);
    }
  });
}

void zaacd_decor_sum(int subbands, const AllPassFilter& filter, LinkBuffers& buffers,
                     const SubbandSlot* input, SubbandSlot* output) {
  with_lanes([&]<Lanes L>(L) {
    for (int slot = 0; slot < frame_slots; ++slot) {
      in_blocks(0, subbands, [&]<int Width>(int i) {
        const Complex8<L> in = load<L, Width>(input[slot], i);
        Complex8<L> x = times(in << decorrelator_shift, load<L, Width>(filter.input_rotation, i)) << 2;
#pragma GCC unroll 3
        // `x` carries the signal from link to link without a trip through `output`. The steps are
        // those of all_pass_link: the stored value needs the link's input, so `x` may take the
        // output only after the store.
        for (int link = 0; link < all_pass_links; ++link) {
          const auto& [rotation, gain] = filter.links[link];
          const Complex8<L> delayed = load<L, Width>(buffers[link][delayed_position(slot, link)], i);
          const L g = L::template load<Width>(&gain[i]);
          const Complex8<L> out = (times(delayed, load<L, Width>(rotation, i)) << 2) - (times(x, g) << 1);
          store<Width>(x + (times(out, g) << 1), buffers[link][slot % link_ring], i);
          x = out;
        }
        store<Width>(x, output[slot], i);
      });
    }
  });
}

void apply_gains(int subbands, const uint8_t* band_of, const BandPowers& gains, SubbandSlot* rows) {
  // Four slots of the gains of a block of sub-bands are transposed into a register for each slot.
  static_assert(frame_slots % 4 == 0);
  with_lanes([&]<Lanes L>(L) {
    in_blocks(0, subbands, [&]<int Width>(int i) {
      std::array<const int32_t*, lane_count> gains_of;
      // In a block narrower than the register, the spare lanes repeat the first ones, which keeps
      // band_of from being read past the block. With eight lanes and a width of 4, lanes 4 to 7
      // repeat 0 to 3, and the store drops them.
      for (int lane = 0; lane < lane_count; ++lane) gains_of[lane] = gains[band_of[i + lane % Width]].data();
      for (int slot = 0; slot < frame_slots; slot += 4) {
        const auto by_slot = L::load_columns(gains_of, slot);
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
          store<Width>(times(load<L, Width>(rows[slot + j], i), by_slot[j]), rows[slot + j], i);
      }
    });
  });
}

void zaacd_gen_stereo(int slots, int complex_subbands, int subbands, const SubbandMatrices& start,
                      const SubbandMatrices& step, SubbandSlot* left, SubbandSlot* right) {
  with_lanes([&]<Lanes L>(L) {
    // `start` is constant, so the steps go into a copy. In slot k, counted from 0, the weights are
    // start + (k + 1) * step.
    SubbandMatrices weight = start;
    for (int slot = 0; slot < slots; ++slot) {
      in_blocks(0, complex_subbands, [&]<int Width>(int i) {
        mix_block<L, Width, false>(i, weight, step, left[slot], right[slot]);
      });
      in_blocks(complex_subbands, subbands, [&]<int Width>(int i) {
        mix_block<L, Width, true>(i, weight, step, left[slot], right[slot]);
      });
    }
  });
}

}  // namespace vemo::aac::ps::portable
