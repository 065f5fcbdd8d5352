// The inverse filter bank (ISO/IEC 14496-3, 4.6.11): IMDCT, windowing and overlap-add.
#pragma once

#include <array>
#include <cstdint>

#include "aac/decoder/element_map.h"
#include "aac/decoder/records.h"

namespace vemo::aac {

using TransformScratch = std::array<int32_t, 2 * frame_length>;

// What a block leaves to the next: the windowed second half of its transform, and its window shape.
struct Overlap {
  alignas(32) std::array<int32_t, frame_length> samples;
  WindowShape shape;
};

struct FilterBankState {
  std::array<Overlap, max_slots> slots;
  Overlap coupling;
};

// Transforms n/2 lines, which are overwritten, into n values (2,048 or 256) with 10 fraction bits.
void zaacd_imdct(int n, int32_t* lines, int32_t* output);

// Windows one long or eight short transforms and adds the overlap, which gives 1,024 samples and a new
// overlap.
void zaacd_win_ola(WindowSequence sequence, WindowShape shape, const int32_t* transformed, Overlap& overlap,
                   int32_t* output);

// Turns the spectra of the block into time signals, and adds an independently switched coupling channel.
void zaacd_itf(RawBlock& block, const ElementMap& elements, FilterBankState& state,
               TransformScratch& scratch);

}  // namespace vemo::aac
