// The coupling channel element (ISO/IEC 14496-3, 4.6.8.3): its syntax, and its addition to its targets.
#pragma once

#include <cstdint>

#include "aac/decoder/channel_stream.h"
#include "aac/decoder/element_map.h"
#include "aac/decoder/records.h"

namespace vemo::aac {

// 2^(-gain x 2^(scale - 3)), Q10.
int32_t zaacd_cc_gain(int gain, int scale);

int read_coupling_element(BitCursor& bits, Purpose purpose, int rate_index, zaacd_cce_rec& element);

// Adds the coupling channel's spectrum, weighted by one gain list, to that of a target.
void zaacd_cc_add_bands(const zaacd_cce_rec& element, int list, Channel& target);

// Applies the block's coupling element, if it has one that belongs to `point`.
void zaacd_mix_cc(CouplingPoint point, const ElementMap& elements, RawBlock& block);

}  // namespace vemo::aac
