// The loops of the output stage. Lengths are multiples of 16, and PCM may lie at any address.
#pragma once

#include <cstdint>

#include "common/kernel.h"

namespace vemo::aac {

inline constexpr int32_t downmix_gain = 0x0B53BEF5;  // -3 dB, Q28

namespace portable {

// `slots` are centre, left, right, left surround and right surround. Lo replaces the first, Ro the second.
void zaacd_dnmix_3fr_2sr_lo_ro(int length, int32_t* const* slots);
// Rounds to nearest and saturates.
void zaacd_output_to_pcm_16bit(int length, const int32_t* samples, uint8_t* pcm);
// As biased_pcm, for the history of long-term prediction.
void to_biased_16bit(int length, const int32_t* samples, int16_t* pcm);
void interleave_16bit(int length, const uint8_t* first, const uint8_t* second, uint8_t* output);

}  // namespace portable

namespace neon {
decltype(portable::zaacd_dnmix_3fr_2sr_lo_ro) zaacd_dnmix_3fr_2sr_lo_ro;
decltype(portable::zaacd_output_to_pcm_16bit) zaacd_output_to_pcm_16bit;
decltype(portable::to_biased_16bit) to_biased_16bit;
decltype(portable::interleave_16bit) interleave_16bit;
}  // namespace neon

namespace kernel = VEMO_KERNELS;

}  // namespace vemo::aac
