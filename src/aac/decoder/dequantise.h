// From quantised lines to the spectrum: sign(q) |q|^(4/3) 2^((scale factor - 100) / 4), truncated.
#pragma once

#include <array>
#include <cstdint>

#include "aac/decoder/records.h"
#include "common/kernel.h"

namespace vemo::aac {

inline constexpr int power_fraction_bits = 11;

// 2^(k/4), Q28.
inline constexpr std::array<int32_t, 4> zaacd_tbl_sf_gain = {0x10000000, 0x1306FE0A, 0x16A09E66, 0x1AE89F99};

namespace portable {

// Scales `count` values, a multiple of 4, by 2^exponent and then by 2^(fraction / 4). An exponent below -32
// gives zeros.
void zaacd_apply_sf(int exponent, int fraction, int count, int32_t* values);

}  // namespace portable

namespace neon {
decltype(portable::zaacd_apply_sf) zaacd_apply_sf;
}

namespace kernel = VEMO_KERNELS;

// Replaces 1,024 lines by sign(q) |q|^(4/3), Q11. Magnitudes count as 8,191 at most.
void zaacd_inverse_quantization(int32_t* lines);

// For lines in stream order.
void zaacd_apply_scalefactors(const zaacd_stream_rec& stream, int32_t* lines);

// Brings the lines of short windows from stream order into window order.
void zaacd_deinterleave(const WindowLayout& layout, const int32_t* lines, int32_t* ordered);

// All of these for every channel, and for the coupling channel, whose TNS filter runs here too. `scratch` has
// room for 1,024 values.
void zaacd_iq(RawBlock& block, int32_t* scratch);

}  // namespace vemo::aac
