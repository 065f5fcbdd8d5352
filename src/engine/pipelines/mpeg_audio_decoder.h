// The MPEG audio decoder as a worker drives it, for MP3 files and for MP4 tracks.
#pragma once

#include "common/handle.h"
#include "engine/pipeline.h"
#include "vemo/mpegaudio.h"

namespace vemo::engine {

class MpegAudioDecoder final : public Decoder {
 public:
  static constexpr int max_sample_rate = 48000;

  // Puts a decoder that keeps the stream's channels into `source`. Returns VEMO_OK or the engine's code.
  static int open(Source& source) {
    auto* decoder = emplace<MpegAudioDecoder>(source.decoder);
    if (!decoder) return VEMO_NO_MEMORY;
    constexpr zmp123d_cfg config = {.interleaved = 1, .channels = 0, .sample_bytes = 2, .platform = 0};
    if (zmp123_init() == ZMP123D_OK) decoder->handle_.reset(zmp123d_create(&config, nullptr));
    return decoder->handle_ ? VEMO_OK : VEMO_CODEC_FAILED;
  }

  MpegAudioDecoder() : Decoder({"zmp123d_decode", ZCMN_MT_MP3, max_frame_bytes, max_pcm_bytes}) {}

  Outcome decode(zcmn_bs_buf& input, zcmn_pcm_buf& pcm) override {
    zcmn_dec_stat status = {};
    const int result = zmp123d_decode(handle_.get(), &input, &pcm, &status);
    return {result, status.has_pcm != 0};
  }

  void reset() override { zmp123d_reset(handle_.get()); }

 private:
  static constexpr int max_frame_bytes = 19200;
  static constexpr int max_pcm_bytes = 2 * ZMP123D_MAX_FRAME_SAMPLES * sizeof(int16_t);

  Scoped<zmp123d_ctx, zmp123d_delete> handle_;
};

}  // namespace vemo::engine
