// The power-law quantiser, floor((|x| 2^((112 - gain) / 4))^(3/4) + 0.4054) for the lines x of zaac_mdct,
// without division or floating point.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "aac/encoder/coded_channel.h"

namespace vemo::aac::encoder {

inline constexpr int max_gain = 255;
inline constexpr uint32_t max_magnitude = (1 << 23) - 1;

// (128 |x|)^(3/4) of each line x: the part of the quantiser that does not depend on the gain.
using Powers = std::array<uint32_t, frame_length>;

// One of them. The magnitude is at most max_magnitude.
uint32_t zaace_qpow34(uint32_t magnitude);

// The lowest gain from 1 up at which `power` is quantised to no more than an escape sequence can hold.
int gain_floor(uint32_t power);

// The quantised magnitudes. The gain is not below the floor of any power.
void zaace_fq_qxr_pow(int gain, const Powers& powers, Lines& quantised);

// The largest of these magnitudes; 0 if there is none.
int32_t zaace_fq_ix_max(std::span<const int32_t> magnitudes);

}  // namespace vemo::aac::encoder
