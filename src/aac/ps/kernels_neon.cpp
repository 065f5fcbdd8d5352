/*
 * Runs the kernels on four sub-bands at a time with NEON registers. Most work goes down a column
 * of four sub-bands through the whole frame, which keeps coefficients and matrices in registers
 * between slots. Where values are stored by band and slot, blocks of four by four are transposed.
 * Counts of sub-bands, and frame_slots, must be multiples of four, since no loop handles a
 * remainder.
 */
#include "aac/ps/kernels.h"
#include "aac/sbr/neon_rows.h"

namespace vemo::aac::ps::neon {
namespace {

using sbr::Lanes;
using sbr::load;
using sbr::Samples4;

// The absolute value saturates, so -2^31 stays positive. The root is rounded to 10 bits less and
// capped: 46340 squared is 2147395600, while 46341 squared would overflow. A part of 2^20 gives
// 1024 and then 2^20 again.
VEMO_INLINE int32x4_t square(Lanes parts) {
  const int32x4_t root =
      vminq_s32(vrshrq_n_s32(vqabsq_s32(parts.value), power_shift), vdupq_n_s32(max_power_root));
  return vmulq_s32(root, root);
}

// Four sub-bands from `first` on. take(row) loads their complex or real coefficients.
template <typename Take>
VEMO_INLINE void mix_subbands(int slots, int first, Take take, const SubbandMatrices& start,
                              const SubbandMatrices& step, SubbandSlot* left, SubbandSlot* right) {
  std::array h = {take(start[h11]), take(start[h12]), take(start[h21]), take(start[h22])};
  const std::array steps = {take(step[h11]), take(step[h12]), take(step[h21]), take(step[h22])};
  for (int slot = 0; slot < slots; ++slot) {
    // The step is added before the mix, so the first slot already uses start + step, and the last
    // one start + slots * step.
    h = {h[h11] + steps[h11], h[h12] + steps[h12], h[h21] + steps[h21], h[h22] + steps[h22]};
    // `left` holds the mono signal and `right` the decorrelated one on entry. Both are loaded
    // before either is stored, as each output needs both.
    const Samples4 mono = load(left[slot], first);
    const Samples4 decorrelated = load(right[slot], first);
    store(left[slot], first, mixed(mono, h[h11], decorrelated, h[h21]));
    store(right[slot], first, mixed(mono, h[h12], decorrelated, h[h22]));
  }
}

}  // namespace

void zaacd_taf_12(const HybridInput& input, SubbandSlot* output) {
  for (int slot = 0; slot < frame_slots; ++slot) {
    for (int i = 0; i < 12; i += 4) {
      Samples4 sums = {0, 0};
      for (int tap = 0; tap < hybrid_taps; ++tap) {
        const Sample x = input[slot + hybrid_taps - 1 - tap];
        // The factors have 30 and 31 fraction bits, and two products drop 64. Of the 3 bits lost,
        // the shift here restores one and the shift at the store the other two.
        const Samples4 rotated = Samples4{x.re.value, x.im.value} * load(zaacd_tbl_cos_12chl[tap], i) << 1;
        sums = sums + rotated * Lanes(prototype_12[tap]);
      }
      store(output[slot], i, sums << 2);
    }
  }
}

void zaacd_calc_pow(int subbands, const uint8_t* band_of, const SubbandSlot* input, BandPowers& powers) {
  for (int i = 0; i < subbands; i += 4) {
    const auto power = [&](int slot) {
      const Samples4 x = load(input[slot], i);
      return Lanes(vqaddq_s32(square(x.re), square(x.im)));
    };
    for (int slot = 0; slot < frame_slots; slot += 4) {
      const auto by_subband = transposed(power(slot), power(slot + 1), power(slot + 2), power(slot + 3));
      for (int lane = 0; lane < 4; ++lane) {
        // The lanes are added one after another because neighbouring sub-bands often share a band;
        // a joint update would lose all but one of their sums.
        int32_t* sums = &powers[band_of[i + lane]][slot];
        vst1q_s32(sums, vqaddq_s32(vld1q_s32(sums), by_subband[lane].value));
      }
    }
  }
}

void zaacd_decor_sum(int subbands, const AllPassFilter& filter, LinkBuffers& buffers,
                     const SubbandSlot* input, SubbandSlot* output) {
  for (int i = 0; i < subbands; i += 4) {
    const Samples4 input_rotation = load(filter.input_rotation, i);
    for (int slot = 0; slot < frame_slots; ++slot) {
      // From here on `output` holds the signal between the links, and each link filters it in
      // place.
      store(output[slot], i, (load(input[slot], i) << decorrelator_shift) * input_rotation << 2);
    }
    for (int link = 0; link < all_pass_links; ++link) {
      const Samples4 rotation = load(filter.links[link].rotation, i);
      const Lanes gain = load(&filter.links[link].gain[i]);
      for (int slot = 0; slot < frame_slots; ++slot) {
        // Read before the store below, which takes the ring's place for this slot. For slot 1 and
        // link 2 the position is (1 - 5) & 7 = 4, which the last turn of the previous frame wrote.
        const Samples4 delayed = load(buffers[link][delayed_position(slot, link)], i);
        Samples4 stored;
        store(output[slot], i, all_pass_link(load(output[slot], i), delayed, rotation, gain, stored));
        store(buffers[link][slot % link_ring], i, stored);
      }
    }
  }
}

// Four slots of the gains of four sub-bands are transposed into a register for each slot.
void apply_gains(int subbands, const uint8_t* band_of, const BandPowers& gains, SubbandSlot* rows) {
  for (int i = 0; i < subbands; i += 4) {
    const auto gains_from = [&](int lane, int slot) { return load(&gains[band_of[i + lane]][slot]); };
    for (int slot = 0; slot < frame_slots; slot += 4) {
      const auto by_slot =
          transposed(gains_from(0, slot), gains_from(1, slot), gains_from(2, slot), gains_from(3, slot));
      for (int lane = 0; lane < 4; ++lane) {
        SubbandSlot& row = rows[slot + lane];
        store(row, i, load(row, i) * by_slot[lane]);
      }
    }
  }
}

void zaacd_gen_stereo(int slots, int complex_subbands, int subbands, const SubbandMatrices& start,
                      const SubbandMatrices& step, SubbandSlot* left, SubbandSlot* right) {
  for (int i = 0; i < complex_subbands; i += 4) {
    const auto complex = [&](const SubbandSlot& row) { return load(row, i); };
    mix_subbands(slots, i, complex, start, step, left, right);
  }
  // Starts where the complex loop stopped. Were complex_subbands not a multiple of four, some
  // sub-bands would be mixed twice.
  for (int i = complex_subbands; i < subbands; i += 4) {
    const auto real = [&](const SubbandSlot& row) { return load(&row.re[i]); };
    mix_subbands(slots, i, real, start, step, left, right);
  }
}

}  // namespace vemo::aac::ps::neon
