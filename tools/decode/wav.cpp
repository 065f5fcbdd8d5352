/*
 * Copies PCM of 16 to 32 bits from a WAV file to the job in large blocks, with no decoder
 * involved.
 */
#include "vemo/wav.h"

#include "job.h"

namespace vemo::tool {

bool decode_wav(Job& job) {
  zwavd_info info = {};
  const auto reader = own(zwavd_create(&job.file, &info, nullptr), zwavd_delete);
  if (!reader || info.media_type != ZCMN_MT_PCM || info.channels < 1 || info.bits < 16 || info.bits > 32)
    return false;

  const int frame_bytes = info.channels * ((info.bits + 7) / 8);
  // Rounded down to whole frames so that no sample is split between blocks: 24-bit stereo has
  // 6-byte frames, giving 262140 instead of 262144.
  const int block_bytes = (1 << 18) / frame_bytes * frame_bytes;
  job.for_each_frame(
      [&](uint8_t* buffer, uint32_t, auto... out) {
        return zwavd_get_frm(reader.get(), buffer, block_bytes, out...);
      },
      [&](zcmn_bs_buf& block) {
        job.take(0, true, {{}, {block.count}, {block.data}, info.channels, info.bits, info.sample_rate, 1});
      });
  return true;
}

}  // namespace vemo::tool
