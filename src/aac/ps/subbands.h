// The sub-bands in which stereo is made: the lowest QMF bands split by the hybrid filters, then the others.
#pragma once

#include "aac/ps/syntax.h"
#include "aac/sbr/qmf_matrix.h"

namespace vemo::aac::ps {

using sbr::Complex;
using sbr::frame_slots;
using sbr::qmf_bands;
using sbr::QmfMatrix;
using sbr::Row;
using sbr::Sample;

// Kernels work on whole groups of four, so a slot has a few silent sub-bands at its end.
constexpr int padded(int subbands) { return (subbands + 3) & ~3; }

inline constexpr int max_split_bands = 5;
inline constexpr int max_subbands = padded(91);
inline constexpr int max_all_pass_subbands = padded(50);
inline constexpr int all_pass_links = 3;

using SubbandSlot = Row<max_subbands>;

// The coefficients of the decorrelator's all-pass filter, by sub-band.
struct AllPassFilter {
  struct Link {
    Row<max_all_pass_subbands> rotation;              // Q30
    std::array<int32_t, max_all_pass_subbands> gain;  // Q31
  };

  Row<max_all_pass_subbands> input_rotation;  // Q30
  std::array<Link, all_pass_links> links;
};

// The configuration of 20 or of 34 parameter bands.
struct Layout {
  int bands;
  int phase_bands;
  int split_bands;
  int hybrid_subbands;
  std::array<uint8_t, max_subbands> qmf_band_of;
  std::array<uint8_t, max_subbands> band_of;
  std::array<bool, max_subbands> is_mirrored;  // it has negative frequencies, so its phases are negated
  AllPassFilter all_pass;

  // Of a QMF band that is not split.
  constexpr int subband_of(int qmf_band) const { return hybrid_subbands + qmf_band - split_bands; }
  constexpr int subbands() const { return subband_of(qmf_bands); }
};

// QMF bands below the first go through the all-pass filter, and those below the second through a long delay.
inline constexpr int all_pass_qmf_bands = 23;
inline constexpr int long_delay_qmf_bands = 35;

extern const Layout layout_20, layout_34;

}  // namespace vemo::aac::ps
