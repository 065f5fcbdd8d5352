// Temporal noise shaping (ISO/IEC 14496-3, 4.6.9).
#pragma once

#include <array>
#include <cstdint>

#include "aac/decoder/records.h"

namespace vemo::aac {

// Q25; the first is 1.
using TnsCoefficients = std::array<int32_t, TnsFilter::max_order + 1>;

// From the filter's reflection coefficients to those of its direct form.
TnsCoefficients zaacd_tns_coef(const TnsFilter& filter);

// The all-pole filters, and the all-zero filters that they undo, in place. Without TNS data they do nothing.
void zaacd_tns_decode_frame(const zaacd_stream_rec& stream, int32_t* spectrum);
void zaacd_tns_encode_frame(const zaacd_stream_rec& stream, int32_t* spectrum);

}  // namespace vemo::aac
