/*
 * Runs the loops of the output stage on vector registers, 4, 8 or 16 samples a turn. No loop has a
 * tail for left-over samples. All but the down-mix stop only when a pointer equals its end, so a
 * length that is no multiple of the step would carry them past the buffers.
 */
#include "aac/decoder/output_kernels.h"
#include "aac/decoder/records.h"
#include "aac/neon_lanes.h"

namespace vemo::aac::neon {

void zaacd_dnmix_3fr_2sr_lo_ro(int length, int32_t* const* slots) {
  const int32x4_t gain = vdupq_n_s32(downmix_gain);
  const std::array<int32_t*, 5> slot = {slots[0], slots[1], slots[2], slots[3], slots[4]};
  for (int i = 0; i < length; i += 4) {
    const Wide4 centre = mul_wide(vld1q_s32(slot[0] + i), gain);
    const auto mix = [&](const int32_t* front, const int32_t* surround) {
      return vaddq_s32(vld1q_s32(front + i), narrow<28>(mul_add(centre, vld1q_s32(surround + i), gain)));
    };
    // Lo has to be worked out first: it reads the left signal in slot[1], which the next statement
    // replaces with Ro.
    vst1q_s32(slot[0] + i, mix(slot[1], slot[3]));
    vst1q_s32(slot[1] + i, mix(slot[2], slot[4]));
  }
}

void zaacd_output_to_pcm_16bit(int length, const int32_t* samples, uint8_t* pcm) {
  const auto four = [](const int32_t* at) { return vqrshrn_n_s32(vld1q_s32(at), time_fraction_bits); };
  const auto eight = [&](const int32_t* at) {
    return vreinterpretq_u8_s16(vcombine_s16(four(at), four(at + 4)));
  };
  for (const int32_t* end = samples + length; samples != end; samples += 16, pcm += 32) {
    vst1q_u8(pcm, eight(samples));
    vst1q_u8(pcm + 16, eight(samples + 8));
  }
}

void to_biased_16bit(int length, const int32_t* samples, int16_t* pcm) {
  const auto four = [](int32x4_t values) {
    // The shift by 31 gives -1 for negative values and 0 for others, and the rounded value is
    // added to it: 512 becomes 1, -512 becomes -2.
    return vqmovn_s32(vrsraq_n_s32(vshrq_n_s32(values, 31), values, time_fraction_bits));
  };
  for (const int32_t* end = samples + length; samples != end; samples += 8, pcm += 8) {
    vst1q_s16(pcm, vcombine_s16(four(vld1q_s32(samples)), four(vld1q_s32(samples + 4))));
  }
}

void interleave_16bit(int length, const uint8_t* first, const uint8_t* second, uint8_t* output) {
  for (const uint8_t* end = first + 2 * length; first != end; first += 16, second += 16, output += 32) {
    const uint16x8x2_t zipped =
        vzipq_u16(vreinterpretq_u16_u8(vld1q_u8(first)), vreinterpretq_u16_u8(vld1q_u8(second)));
    vst1q_u8(output, vreinterpretq_u8_u16(zipped.val[0]));
    vst1q_u8(output + 16, vreinterpretq_u8_u16(zipped.val[1]));
  }
}

}  // namespace vemo::aac::neon
