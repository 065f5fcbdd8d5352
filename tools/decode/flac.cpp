/*
 * Decodes a FLAC file in two stages: the decoder first gets the stream header, then the frames
 * that Job::for_each_frame reads. Samples wider than 16 bits stay so only if the job asks for it,
 * and odd widths are scaled before Job::take writes them.
 */
#include "vemo/flac.h"

#include <cstring>

#include "job.h"

namespace vemo::tool {
namespace {

// The decoder keeps samples of 17 to 23 bits in the low bits of their three bytes.
void scale_to_24_bits(zcmn_pcm_buf& pcm) {
  auto* bytes = static_cast<uint8_t*>(pcm.data[0]);
  for (uint32_t offset = 0; offset < pcm.bytes[0]; offset += 3) {
    uint32_t sample = 0;
    std::memcpy(&sample, bytes + offset, 3);
    // A sample of 20 bits moves up by 4: 0x012345 becomes 0x123450. Copies of the sign above the
    // third byte are dropped when three bytes are written back.
    sample <<= 24 - pcm.bits;
    std::memcpy(bytes + offset, &sample, 3);
  }
}

}  // namespace

bool decode_flac(Job& job) {
  zflacfd_info info = {};
  const auto reader = own(zflacfd_create(&job.file, nullptr, &info, nullptr), zflacfd_delete);
  if (!reader) return false;
  zflac_init();
  const bool keeps_width = job.bits > 16 && info.bits > 16;
  const zflacd_cfg config = {
      .interleaved = 1, .channels = 0, .sample_bytes = keeps_width ? 0U : 2U, .platform = 0};
  const auto decoder = own(zflacd_create(&config, nullptr), zflacd_delete);

  uint8_t header[ZFLAC_STREAM_HEADER_SIZE];
  zcmn_bs_buf header_input = {header, 0, 0, 0};
  zflacfd_get_fmt(reader.get(), header, &header_input.count);
  // The header yields no PCM, hence the null arguments, but must come before the first frame.
  if (zflacd_decode(decoder.get(), &header_input, nullptr, nullptr) != ZFLACD_OK) return false;

  job.for_each_frame(
      [&](auto... arguments) {
        int result = ZFLACFD_OK;
        // A frame that does not fit the buffer counts as a failure and is skipped. Passing the
        // result on would end the whole job.
        while ((result = zflacfd_get_frm(reader.get(), arguments...)) == ZFLACFD_FRAME_TOO_LONG)
          ++job.failures;
        return result;
      },
      [&](zcmn_bs_buf& frame) {
        zcmn_pcm_buf pcm = job.empty_pcm();
        zflacd_dec_stat status = {};
        const int result = zflacd_decode(decoder.get(), &frame, &pcm, &status);
        if (pcm.bits > 16 && pcm.bits < 24) scale_to_24_bits(pcm);
        job.take(result, status.has_pcm, pcm);
      });
  return true;
}

}  // namespace vemo::tool
