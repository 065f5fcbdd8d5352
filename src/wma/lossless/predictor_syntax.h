// The fields that describe a predictor, which lossless streams and the lossless subframes of Pro streams
// share. Each is a part of an element: the caller commits.
#pragma once

#include "wma/bit_input.h"
#include "wma/lossless/fixed_stages.h"
#include "wma/lossless/lms.h"

namespace vemo::wma::lossless {

// What is logged for a field that is out of range.
struct CascadeComplaints {
  const char* count;
  const char* order;
  const char* shift;
};

Status read_cascade_shape(CascadeShape& shape, const CascadeComplaints& complaints, BitInput& bits);

Status read_lpc_shape(LpcShape& shape, BitInput& bits);
void read_lpc_coefs(const LpcShape& shape, LpcCoefs& coefs, BitInput& bits);

}  // namespace vemo::wma::lossless
