// ER BSAC, bit-sliced arithmetic coding (ISO/IEC 14496-3, 4.5.2.6): from a frame to its quantised lines.
#pragma once

#include <array>

#include "aac/bsac/band_tools.h"
#include "aac/bsac/tables.h"
#include "common/bit_reader.h"
#include "vemo/aac.h"

namespace vemo::aac::bsac {

// A reset keeps it.
struct State {
  const Tables* tables = built_in_tables();
  // A band that no layer of a frame reaches has the value it had before.
  std::array<PerBand<int32_t>, max_channels> scale_factors{};
  NoiseBands noise{};  // of the latest frame
};

// Fills `block` with the lines, in window order, and their side information. A frame can be cut anywhere, so
// one that is short or damaged gives what came before the fault. ZAAC_UNSUPPORTED without tables, for
// segmented coding, for other than one or two channels, and for a frame that is far too long.
int zaacd_bsac(State& state, const zaacd_cfg& config, BitCursor& bits, RawBlock& block);

}  // namespace vemo::aac::bsac
