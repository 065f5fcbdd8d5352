// The figures of ER BSAC (ISO/IEC 14496-3, Annex 4.A) that follow from no formula.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vemo::aac::bsac {

// Frequencies and probabilities count in units of 2^-14.
inline constexpr int probability_bits = 14;
inline constexpr uint32_t certainty = 1 << probability_bits;

// Cumulative frequencies, descending to 0. Symbol k owns [model[k], model[k - 1]), and the first one reaches
// up to certainty.
using Model = std::span<const uint16_t>;

inline constexpr int cband_si_values = 23;
inline constexpr int cband_si_types = 32;

struct Tables {
  std::array<Model, 8> cband_si_models;                  // of 5, 7, 9, 11, 13, 15, 23 and 23 symbols
  std::array<Model, 7> scale_factor_models;              // numbers 1 to 7, of 64 symbols
  std::array<uint8_t, cband_si_types> cband_si_lengths;  // the bits that a layer sets aside for one

  // The probability of a 0 bit is probabilities[base + offset], and neither 0 nor certainty. A row has the
  // bases for lines that are not significant, 0, 1, 2 and more planes below the coding band's top one, and
  // then for significant lines, 1, 2, 3 and more planes below it.
  std::array<std::array<uint16_t, 8>, cband_si_values> bases;
  std::array<uint16_t, 512> context_offsets;  // for lines that are not significant
  std::span<const uint16_t> probabilities;
};

// The tables that a new decoder starts with, or null.
const Tables* built_in_tables();

}  // namespace vemo::aac::bsac
