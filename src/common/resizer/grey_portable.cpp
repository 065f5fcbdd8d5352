/*
 * Resizes an 8-bit grey picture one pixel at a time in plain C++, through the resizer's shared
 * templates.
 */
#include "common/resizer/interpolation.h"

namespace vemo::resizer::portable {

void zcmn_irsz8b_line(const Axis& x, LinePair lines, uint8_t* row) { resize_line<Grey>(x, lines, row); }

void zcmn_irsz8b_full(const Geometry& geometry, const uint8_t* source, uint8_t* destination) {
  resize_picture<zcmn_irsz8b_line>(geometry, source, destination);
}

}  // namespace vemo::resizer::portable
