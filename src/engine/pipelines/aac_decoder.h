// The AAC decoder as the pipelines of raw AAC and of MP4 use it.
#pragma once

#include "common/bytes.h"
#include "common/handle.h"
#include "common/log.h"
#include "engine/pipeline.h"
#include "vemo/aac.h"

namespace vemo::engine {

inline constexpr int max_aac_frame_bytes = 24576;

// Two channels at the core's rate, whatever the stream has: SBR adds too little power to be worth its cost.
class AacDecoder final : public Decoder {
 public:
  AacDecoder() : Decoder({"zaacd_decode", ZCMN_MT_AAC, max_aac_frame_bytes, block_bytes}) {}
  ~AacDecoder() override {
    handle_.reset();
    zaac_deinit();
  }

  // The configuration of every AAC decoder of the engine.
  static zaacd_cfg config(uint32_t sample_rate, uint32_t channels) {
    return {ZAACD_INTERLEAVED, ZAACD_STEREO, ZAACD_PCM_16, 0, ZAACD_NO_SBR, sample_rate, channels, 0};
  }

  // Refuses a stream whose AudioSpecificConfig needs a tool that the decoder lacks. A stream without one, or
  // with one that cannot be read, is left to its blocks. Returns the engine's code.
  static int check_stream(Bytes audio_config) {
    if (audio_config.empty()) return VEMO_OK;
    const zaacd_cfg plain = config(0, 0);
    const int result = zaacd_check_stream(&plain, audio_config.data(), audio_config.size());
    if (result != ZAAC_UNSUPPORTED) return VEMO_OK;
    log_line(LogKind::failure, "zaacd_check_stream() is failed (%d): the stream needs a tool it lacks\n",
             result);
    return VEMO_UNSUPPORTED;
  }

  // Gives `source` a decoder for such a stream, and its rate. Returns the engine's code.
  static int open(Source& source, uint32_t sample_rate, uint32_t channels) {
    auto* decoder = emplace<AacDecoder>(source.decoder);
    if (!decoder) return VEMO_NO_MEMORY;
    if (zaac_init() != ZAAC_OK) return VEMO_CODEC_FAILED;
    const zaacd_cfg config = AacDecoder::config(sample_rate, channels);
    decoder->handle_.reset(zaacd_create(&config, nullptr));
    if (!decoder->handle_) return VEMO_CODEC_FAILED;
    source.sample_rate = static_cast<int32_t>(sample_rate);
    return check_sample_rate(sample_rate, 1, 48000);
  }

  Outcome decode(zcmn_bs_buf& input, zcmn_pcm_buf& pcm) override {
    zcmn_dec_stat status = {};
    const int result = zaacd_decode(handle_.get(), &input, &pcm, &status);
    return {result, status.has_pcm != 0};
  }

  void reset() override { zaacd_reset(handle_.get()); }

 private:
  static constexpr int block_bytes = 1024 * 2 * sizeof(int16_t);

  Scoped<zaacd_ctx, zaacd_delete> handle_;
};

// The output rate of the frame that `read(buffer, size, &length, &start, &end)` delivers, or -1.
template <typename Read>
int next_aac_frame_rate(Read read, zaacd_ctx* decoder) {
  Buffer<uint8_t> buffer;
  if (!buffer.allocate(max_aac_frame_bytes)) return -1;
  zcmn_bs_buf frame = {buffer.data(), max_aac_frame_bytes, 0, ZCMN_MT_AAC};
  int64_t start = 0;
  int64_t end = 0;
  if (read(frame.data, max_aac_frame_bytes, &frame.count, &start, &end) != 0) return -1;
  zaacd_stream_info info = {};
  return zaacd_info(decoder, &frame, &info) == ZAAC_OK ? static_cast<int>(info.sample_rate) : -1;
}

}  // namespace vemo::engine
