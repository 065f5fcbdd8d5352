/*
 * Decodes the first audio stream of an Ogg file as Vorbis. The codec headers are fetched from the
 * container and must pass through the decoder before the first packet, and the same decoder then
 * turns each packet into PCM for the job.
 */
#include "vemo/ogg.h"

#include <algorithm>

#include "job.h"
#include "vemo/vorbis.h"

namespace vemo::tool {

bool decode_ogg(Job& job) {
  const int64_t no_duration_hint = 0;
  zoggd_file_info info = {};
  const auto file = own(zoggd_create(&job.file, &no_duration_hint, &info, nullptr), zoggd_delete);
  const auto index = std::ranges::find(info.stream_kind, ZCMN_STREAM_AUDIO) - info.stream_kind;
  const auto stream = own(zoggds_open(file.get(), static_cast<int32_t>(index), nullptr), zoggds_close);
  // The first call only reports how large the headers are, so that the vector can be sized for the
  // second.
  uint32_t size = 0;
  if (zoggds_get_format(stream.get(), nullptr, &size) != ZOGGD_OK) return false;
  std::vector<uint8_t> headers(size);
  zoggds_get_format(stream.get(), headers.data(), &size);

  const uint32_t format = job.bits == 24 ? ZVORBISD_FORMAT_24 : ZVORBISD_FORMAT_16;
  const zvorbisd_cfg config = {1, ZVORBISD_CHANNELS_KEEP, format, 0};
  const auto decoder = own(zvorbisd_create(&config, nullptr), zvorbisd_delete);
  const zcmn_bs_buf header_input = {headers.data(), size, 0, ZCMN_MT_VORBIS};
  zcmn_dec_stat status = {};
  // The headers yield no sound, hence the null PCM buffer.
  if (zvorbisd_decode(decoder.get(), &header_input, nullptr, &status) != ZVORBISD_OK) return false;

  job.for_each_frame([&](auto... arguments) { return zoggds_get_frm(stream.get(), arguments...); },
                     [&](zcmn_bs_buf& packet) {
                       zcmn_pcm_buf pcm = job.empty_pcm();
                       const int result = zvorbisd_decode(decoder.get(), &packet, &pcm, &status);
                       // The result of take is not needed: after a bad packet the decoder carries
                       // on with the next one, without a reset.
                       job.take(result, status.has_pcm, pcm);
                     });
  return true;
}

}  // namespace vemo::tool
