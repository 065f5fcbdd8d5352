/*
 * Reads the shapes of LMS cascades and LPC predictors, and rejects counts, orders and shifts
 * beyond the limits. read_lpc_coefs depends on a shape that read_lpc_shape has filled.
 */
#include "wma/lossless/predictor_syntax.h"

namespace vemo::wma::lossless {

Status read_cascade_shape(CascadeShape& shape, const CascadeComplaints& complaints, BitInput& bits) {
  shape.lms_count = bits.number(3) + 1;
  // Must come before filters(), which takes that many elements from an array of four; the field
  // can give up to 8.
  if (shape.lms_count > max_lms_filters) return bits.corrupt(complaints.count);
  for (LmsShape& filter : shape.filters()) {
    // The field gives 8 to 1024 in steps of 8; 31, for an order of 256, is the largest accepted.
    filter.order = (bits.number(7) + 1) * 8;
    if (filter.order > max_lms_order) return bits.corrupt(complaints.order);
  }
  // A second loop, because all orders precede the first shift.
  for (LmsShape& filter : shape.filters()) {
    filter.shift = bits.number(4);
    if (filter.shift > max_filter_shift) return bits.corrupt(complaints.shift);
  }
  return Status::ok;
}

Status read_lpc_shape(LpcShape& shape, BitInput& bits) {
  shape.lpc_order = bits.number(5) + 1;
  shape.lpc_shift = bits.number(4);
  if (shape.lpc_shift > max_filter_shift) return bits.corrupt();
  shape.lpc_prec = bits.number(3) + 1;
  return Status::ok;
}

void read_lpc_coefs(const LpcShape& shape, LpcCoefs& coefs, BitInput& bits) {
  for (int k = 0; k < shape.lpc_order; ++k) coefs[k] = bits.signed_number(shape.lpc_shift + shape.lpc_prec);
}

}  // namespace vemo::wma::lossless
