// The 32-band analysis bank and the 64-band synthesis bank (ISO/IEC 14496-3, 4.6.18.4).
#pragma once

#include "aac/sbr/qmf_kernels.h"

namespace vemo::aac::sbr {

// Every value is held twice, `Span` apart, so that the window from any position is contiguous.
template <int Span, int Step>
struct DelayLine {
  alignas(32) std::array<int32_t, size_t{2} * Span> values;
  int position;

  // Where the values of the next slot go, in front of all older ones.
  int32_t* advance() {
    position = (position == 0 ? Span : position) - Step;
    return &values[position];
  }
};

using AnalysisLine = DelayLine<analysis_taps, core_bands>;
using SynthesisLine = DelayLine<synthesis_span, synthesis_step>;

// Analyses a frame of the core into the rows after the carried ones. Bands from `bands` up are cleared.
void zaacd_a_fb(AnalysisLine& line, int bands, const int32_t* samples, QmfMatrix& matrix);

// Synthesises the output slots from `first` up to `end` from their lowest `bands`, and advances `output`.
void zaacd_s_fb(SynthesisLine& line, int first, int end, int bands, const QmfMatrix& matrix,
                int32_t*& output);

}  // namespace vemo::aac::sbr
