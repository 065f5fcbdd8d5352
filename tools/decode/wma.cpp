/*
 * Decodes the first audio stream of an ASF file as WMA. The stream's properties and codec data are
 * first gathered into a descriptor, from which the decoder is created. Each payload then goes
 * through that decoder in a loop, because one call may use up only part of it.
 */
#include "vemo/wma.h"

#include <algorithm>
#include <cstring>

#include "job.h"
#include "vemo/asf.h"

namespace vemo::tool {
namespace {

// The stream as it is: its own channels, width and rate.
zwmad_initdsc describe(zwmfds_ctx* stream) {
  zwmfds_aud_info info = {};
  zwmfds_get_info_aud(stream, &info);
  uint32_t size = 0;
  zwmfds_get_format(stream, nullptr, &size);
  std::vector<uint8_t> codec_data(size);
  zwmfds_get_format(stream, codec_data.data(), &size);
  // Reads up to 4 bytes of the codec data as a number, or gives 0 where the data is too short.
  // Since value starts at 0, a 2-byte field leaves the other bytes clear: 34 12 in hex reads as
  // 0x1234 on a little-endian machine.
  const auto field = [&](size_t offset, size_t bytes) {
    uint32_t value = 0;
    if (offset + bytes <= codec_data.size()) std::memcpy(&value, &codec_data[offset], bytes);
    return value;
  };

  // Any format other than V1 and V2 is read with the V3 layout. The older two get 0 for the
  // channel mask and the advanced options.
  const bool is_v3 = info.format != ZCMN_FORMAT_WMA_V1 && info.format != ZCMN_FORMAT_WMA_V2;
  const size_t options_at = info.format == ZCMN_FORMAT_WMA_V1   ? ZWMAD_V1_ENC_OPTS_AT
                            : info.format == ZCMN_FORMAT_WMA_V2 ? ZWMAD_V2_ENC_OPTS_AT
                                                                : ZWMAD_V3_ENC_OPTS_AT;
  return {.interleaved = 1,
          .out_channels = 0,
          .out_bytes = 0,
          .platform = 0,
          .channels = info.channels,
          .sample_rate = info.sample_rate,
          .bytes_per_sec = info.bytes_per_second,
          .block_align = info.block_align,
          .bits_per_sample = info.bits,
          .samples_per_block = 0,
          .full_rate = 1,
          .enc_opts = field(options_at, 2),
          .channel_mask = is_v3 ? field(ZWMAD_V3_CHANNEL_MASK_AT, 4) : 0,
          .adv_opts = is_v3 ? field(ZWMAD_V3_ADV_OPTS_AT, 2) : 0,
          .adv_opts2 = is_v3 ? field(ZWMAD_V3_ADV_OPTS2_AT, 4) : 0,
          .format_tag = info.format};
}

}  // namespace

bool decode_wma(Job& job) {
  zwmfd_file_info file = {};
  const auto demuxer = own(zwmfd_create(&job.file, nullptr, &file, nullptr), zwmfd_delete);
  // Only the first stream_count entries are searched; without an audio stream the index equals
  // stream_count.
  const auto index = std::find(file.kind, file.kind + file.stream_count, ZCMN_STREAM_AUDIO) - file.kind;
  const auto stream = own(zwmfds_open(demuxer.get(), static_cast<int32_t>(index), nullptr), zwmfds_close);
  if (!stream) return false;
  zwma_init();
  const zwmad_initdsc descriptor = describe(stream.get());
  const auto decoder = own(zwmad_create(&descriptor, nullptr), zwmad_delete);
  if (!decoder) return false;

  const auto decode_payload = [&](zcmn_bs_buf& payload) {
    while (payload.count > 0) {
      zcmn_pcm_buf pcm = job.empty_pcm();
      zwmad_dec_stat status = {};
      const int result = zwmad_decode(decoder.get(), &payload, &pcm, &status);
      // After a failure the rest of the payload is dropped and the decoder is reset, so that the
      // next payload starts from a clean state.
      if (!job.take(result, status.has_pcm, pcm)) {
        zwmad_reset(decoder.get());
        return;
      }
      // If 400 of 1000 bytes were consumed, the next round starts at byte 400 with 600 left.
      payload.data += status.bytes_consumed;
      payload.count -= status.bytes_consumed;
    }
  };
  // The reader takes one more argument than for_each_frame supplies, so the lambda adds the null.
  job.for_each_frame([&](auto... arguments) { return zwmfds_get_frm(stream.get(), arguments..., nullptr); },
                     decode_payload);
  return true;
}

}  // namespace vemo::tool
