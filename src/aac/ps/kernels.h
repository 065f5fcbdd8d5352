// The hot loops of Parametric Stereo. Counts of sub-bands are multiples of four.
#pragma once

#include "aac/ps/subbands.h"

namespace vemo::aac::ps {

inline constexpr int hybrid_taps = 13;

// One QMF band through a frame, after the samples that the filters still need.
using HybridInput = std::array<Sample, hybrid_taps - 1 + frame_slots>;

// The modulation of the 12-band filter, for each tap and output (Q30), and its prototype (Q31).
extern const std::array<Row<12>, hybrid_taps> zaacd_tbl_cos_12chl;
extern const std::array<int32_t, hybrid_taps> prototype_12;

// By parameter band and slot.
using BandPowers = std::array<std::array<int32_t, frame_slots>, max_bands>;

// Each link is a ring that the slot number indexes; a frame is a whole number of turns.
inline constexpr int link_ring = 8;
using LinkBuffers = std::array<std::array<Row<max_all_pass_subbands>, link_ring>, all_pass_links>;

// left = h11 mono + h21 decorrelated, and right = h12 mono + h22 decorrelated. Q28.
enum Coefficient : uint8_t { h11, h12, h21, h22, coefficient_count };
using SubbandMatrices = std::array<SubbandSlot, coefficient_count>;

namespace portable {

// Writes the sub-bands 0 to 11 of a frame.
void zaacd_taf_12(const HybridInput& input, SubbandSlot* output);

// Adds the power of each sub-band of a frame to that of its band, saturating.
void zaacd_calc_pow(int subbands, const uint8_t* band_of, const SubbandSlot* input, BandPowers& powers);

// Filters a frame. The output has decorrelator_shift more fraction bits than the input.
void zaacd_decor_sum(int subbands, const AllPassFilter& filter, LinkBuffers& buffers,
                     const SubbandSlot* input, SubbandSlot* output);

// Scales each sub-band of a frame, in place, by its band's gain for the slot.
void apply_gains(int subbands, const uint8_t* band_of, const BandPowers& gains, SubbandSlot* rows);

// Mixes in place; the matrices move one step from `start` before each slot. From sub-band `complex_subbands`
// up their imaginary parts are taken as zero.
void zaacd_gen_stereo(int slots, int complex_subbands, int subbands, const SubbandMatrices& start,
                      const SubbandMatrices& step, SubbandSlot* left, SubbandSlot* right);

}  // namespace portable

namespace neon {
decltype(portable::zaacd_taf_12) zaacd_taf_12;
decltype(portable::zaacd_calc_pow) zaacd_calc_pow;
decltype(portable::zaacd_decor_sum) zaacd_decor_sum;
decltype(portable::apply_gains) apply_gains;
decltype(portable::zaacd_gen_stereo) zaacd_gen_stereo;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

inline constexpr int decorrelator_shift = 4;
inline constexpr int power_shift = 10;
inline constexpr int32_t max_power_root = 46340;  // whose square still fits

// Where link `link`, which delays by 3, 4 or 5 slots, finds its input.
constexpr int delayed_position(int slot, int link) { return (slot - 3 - link) & (link_ring - 1); }

// Returns the output of one all-pass link, and what it stores.
template <typename T>
VEMO_INLINE Complex<T> all_pass_link(Complex<T> input, Complex<T> delayed, Complex<T> rotation, T gain,
                                     Complex<T>& stored) {
  const Complex<T> output = (delayed * rotation << 2) - (input * gain << 1);
  stored = input + (output * gain << 1);
  return output;
}

// The coefficients are complex or real.
template <typename T, typename H>
VEMO_INLINE Complex<T> mixed(Complex<T> mono, H mono_weight, Complex<T> decorrelated, H decorrelated_weight) {
  return (mono * mono_weight + decorrelated * decorrelated_weight) << 4;
}

}  // namespace vemo::aac::ps
