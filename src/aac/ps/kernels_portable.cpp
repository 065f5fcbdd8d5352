#include "aac/ps/kernels.h"

namespace vemo::aac::ps::portable {
namespace {

int32_t square(int32_t part) {
  const uint32_t rounded = (static_cast<uint32_t>(wrap_abs(part)) + (1 << (power_shift - 1))) >> power_shift;
  const int32_t root = std::min(static_cast<int32_t>(rounded), max_power_root);
  return root * root;
}

int32_t add_powers(int32_t a, int32_t b) { return std::min(a, INT32_MAX - b) + b; }

// weight(coefficient, subband) gives the matrices of this slot.
template <typename Weight>
void mix_slot(int first, int end, Weight weight, SubbandSlot& __restrict left,
              SubbandSlot& __restrict right) {
  for (int i = first; i < end; ++i) {
    const Sample mono = left[i];
    const Sample decorrelated = right[i];
    left.set(i, mixed(mono, weight(h11, i), decorrelated, weight(h21, i)));
    right.set(i, mixed(mono, weight(h12, i), decorrelated, weight(h22, i)));
  }
}

}  // namespace

VEMO_CLONED void zaacd_taf_12(const HybridInput& input, SubbandSlot* output) {
  for (int slot = 0; slot < frame_slots; ++slot) {
    Row<12> sums{};
    for (int tap = 0; tap < hybrid_taps; ++tap) {
      const Sample x = input[slot + hybrid_taps - 1 - tap];
      for (int i = 0; i < 12; ++i)
        sums.set(i, sums[i] + (x * zaacd_tbl_cos_12chl[tap][i] << 1) * Wrapping(prototype_12[tap]));
    }
    for (int i = 0; i < 12; ++i) output[slot].set(i, sums[i] << 2);
  }
}

VEMO_CLONED void zaacd_calc_pow(int subbands, const uint8_t* band_of, const SubbandSlot* input,
                                BandPowers& powers) {
  std::array<std::array<int32_t, frame_slots>, max_subbands> own;
  for (int slot = 0; slot < frame_slots; ++slot) {
    std::array<int32_t, max_subbands> row;
    for (int i = 0; i < subbands; ++i)
      row[i] = add_powers(square(input[slot].re[i]), square(input[slot].im[i]));
    for (int i = 0; i < subbands; ++i) own[i][slot] = row[i];
  }
  for (int i = 0; i < subbands; ++i) {
    auto& band = powers[band_of[i]];
    for (int slot = 0; slot < frame_slots; ++slot) band[slot] = add_powers(band[slot], own[i][slot]);
  }
}

VEMO_CLONED void zaacd_decor_sum(int subbands, const AllPassFilter& filter, LinkBuffers& buffers,
                                 const SubbandSlot* input, SubbandSlot* output) {
  for (int slot = 0; slot < frame_slots; ++slot) {
    Row<max_all_pass_subbands> x;
    for (int i = 0; i < subbands; ++i)
      x.set(i, (input[slot][i] << decorrelator_shift) * filter.input_rotation[i] << 2);
    for (int link = 0; link < all_pass_links; ++link) {
      const auto& [rotation, gain] = filter.links[link];
      const auto& delayed = buffers[link][delayed_position(slot, link)];
      Row<max_all_pass_subbands> stored;
      for (int i = 0; i < subbands; ++i) {
        Sample kept;
        x.set(i, all_pass_link<Wrapping>(x[i], delayed[i], rotation[i], gain[i], kept));
        stored.set(i, kept);
      }
      buffers[link][slot % link_ring].copy(0, stored, 0, subbands);
    }
    output[slot].copy(0, x, 0, subbands);
  }
}

VEMO_CLONED void zaacd_gen_stereo(int slots, int complex_subbands, int subbands, const SubbandMatrices& start,
                                  const SubbandMatrices& step, SubbandSlot* left, SubbandSlot* right) {
  for (int slot = 0; slot < slots; ++slot) {
    const Wrapping steps = slot + 1;
    const auto real = [&](Coefficient h, int i) { return start[h].re[i] + steps * step[h].re[i]; };
    const auto complex = [&](Coefficient h, int i) {
      return Sample{real(h, i), start[h].im[i] + steps * step[h].im[i]};
    };
    mix_slot(0, complex_subbands, complex, left[slot], right[slot]);
    mix_slot(complex_subbands, subbands, real, left[slot], right[slot]);
  }
}

}  // namespace vemo::aac::ps::portable
