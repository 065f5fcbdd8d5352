/*
 * Runs the loops of the output stage one sample at a time in integer arithmetic, so they need no
 * particular length. The down-mix works in place on its first two slots and wraps on overflow.
 * Both conversions to 16 bits saturate instead.
 */
#include "aac/decoder/output_kernels.h"
#include "aac/decoder/rounding.h"
#include "common/bytes.h"
#include "common/fixed_point.h"

namespace vemo::aac::portable {

VEMO_CLONED void zaacd_dnmix_3fr_2sr_lo_ro(int length, int32_t* const* slots) {
  for (int i = 0; i < length; ++i) {
    const int64_t centre = mul_wide(slots[0][i], downmix_gain);
    const auto mix = [&](int32_t front, int32_t surround) {
      // The products are summed before the shift: 1,000 in front, centre and surround adds 1,415
      // to the front, where shifting each product alone would add 1,414.
      return wrap_add(front, static_cast<int32_t>((centre + mul_wide(surround, downmix_gain)) >> 28));
    };
    slots[0][i] = mix(slots[1][i], slots[3][i]);
    slots[1][i] = mix(slots[2][i], slots[4][i]);
  }
}

VEMO_CLONED void zaacd_output_to_pcm_16bit(int length, const int32_t* __restrict samples,
                                           uint8_t* __restrict pcm) {
  for (int i = 0; i < length; ++i) {
    // Shifting by one bit less first leaves room for the added 1, so the largest input cannot
    // overflow. 255 gives 0 and 256 gives 1.
    store_le(pcm + 2 * i, saturate<int16_t>(((samples[i] >> (time_fraction_bits - 1)) + 1) >> 1));
  }
}

VEMO_CLONED void to_biased_16bit(int length, const int32_t* samples, int16_t* pcm) {
  for (int i = 0; i < length; ++i) pcm[i] = static_cast<int16_t>(biased_pcm<16>(samples[i]));
}

VEMO_CLONED void interleave_16bit(int length, const uint8_t* first, const uint8_t* second,
                                  uint8_t* __restrict output) {
  for (int i = 0; i < length; ++i) {
    const uint32_t high = load_le<uint16_t>(second + 2 * i);
    store_le<uint32_t>(output + 4 * i, high << 16 | load_le<uint16_t>(first + 2 * i));
  }
}

}  // namespace vemo::aac::portable
