// The mixing matrices of the parameter bands (ISO/IEC 14496-3, 8.6.4.6.2 and 3).
#pragma once

#include "aac/ps/kernels.h"
#include "aac/ps/parameters.h"

namespace vemo::aac::ps {

inline constexpr int matrix_fraction_bits = 28;

using Matrix = std::array<Sample, coefficient_count>;
using BandMatrices = std::array<Matrix, max_bands>;

// Both channels are the mono signal.
inline constexpr BandMatrices mono_matrices = table_math::make_table<max_bands>([](int) {
  constexpr Sample one = {1 << matrix_fraction_bits, 0};
  return Matrix{one, one, Sample{0, 0}, Sample{0, 0}};
});

// The phases of the last envelope and the one before it.
struct PhaseHistory {
  std::array<Indices, 2> ipd;
  std::array<Indices, 2> opd;
};

// The matrices at the end of an envelope. The history moves on.
BandMatrices envelope_matrices(const Layout& layout, const Header& header, const Parameters& parameters,
                               PhaseHistory& history);

void zaacd_ps_map_h20to34(BandMatrices& matrices);
void zaacd_ps_map_h34to20(BandMatrices& matrices);

}  // namespace vemo::aac::ps
