/*
 * Joins the FLAC file reader to a decoder that delivers 16-bit stereo, and offers the pair as
 * flac_pipeline. The library is initialised once before the workers open and released after they
 * close. In between, each decoder is fed the stream header from its own reader before it is given
 * to a worker, so that frames which rely on the header can be decoded.
 */
#include "vemo/flac.h"

#include <array>

#include "engine/pipeline.h"

namespace vemo::engine {
namespace {

constexpr zflacd_cfg stereo_16_bits = {.interleaved = 1, .channels = 2, .sample_bytes = 2, .platform = 0};
constexpr int max_frame_bytes = 65535;
// 65535 samples in two channels of two bytes each make 262140 bytes. This follows the output
// format above and must change with it.
constexpr int max_pcm_bytes = 65535 * 2 * 2;  // the largest block

struct FlacReader final : Reader {
  // A worker seeks before it reads, and its quit flag stays where it is: the seek hands it on once.
  int seek(int64_t target, int64_t& reached) override {
    watch_quit();
    return zflacfd_seek(file.get(), &target, &reached);
  }

  int read(std::span<uint8_t> buffer, FrameInfo& frame) override {
    return zflacfd_get_frm(file.get(), buffer.data(), buffer.size(), &frame.length, &frame.start, &frame.end);
  }

  // Called from seek and not from open_source, because adopt sets the reader's quit pointer only
  // once open_source has returned.
  void watch_quit() {
    const zcmn_stop stop = stop_check();
    zflacfd_set_stop(file.get(), &stop);
  }

  Scoped<zflacfd_ctx, zflacfd_delete> file;
};

struct FlacDecoder final : Decoder {
  FlacDecoder() : Decoder({"zflacd_decode", ZCMN_MT_FLAC, max_frame_bytes, max_pcm_bytes}) {}

  Outcome decode(zcmn_bs_buf& input, zcmn_pcm_buf& pcm) override {
    zflacd_dec_stat status = {};
    const int result = zflacd_decode(codec.get(), &input, &pcm, &status);
    return {result, status.has_pcm != 0};
  }

  void reset() override { zflacd_reset(codec.get()); }

  // A frame may leave its sample rate or sample size to the stream header, which the decoder must have seen.
  bool start(zflacfd_ctx* file) {
    std::array<uint8_t, ZFLAC_STREAM_HEADER_SIZE> header;
    uint32_t size = header.size();
    // The input claims a full header before anything has been read. The test of size below makes
    // that true: a shorter header fails before the decoder sees it.
    zcmn_bs_buf input = {header.data(), size, 0, ZCMN_MT_FLAC};
    // The header yields no sound, so the decoder gets neither a PCM buffer nor a status to fill.
    return zflacfd_get_fmt(file, header.data(), &size) == ZFLACFD_OK && size == header.size() &&
           zflacd_decode(codec.get(), &input, nullptr, nullptr) == ZFLACD_OK;
  }

  // Created with the object, so it can be null in a decoder that exists. open_source tests it
  // before it calls start.
  const Scoped<zflacd_ctx, zflacd_delete> codec{zflacd_create(&stereo_16_bits, nullptr)};
};

int open_source(const zcmn_mfal& table, Source& source) {
  auto* reader = emplace<FlacReader>(source.reader);
  if (!reader) return VEMO_NO_MEMORY;
  const int64_t no_duration_hint = 0;
  zflacfd_info info = {};
  reader->file.reset(zflacfd_create(&table, &no_duration_hint, &info, nullptr));
  if (!reader->file) return VEMO_CANNOT_OPEN;

  auto* decoder = emplace<FlacDecoder>(source.decoder);
  if (!decoder) return VEMO_NO_MEMORY;
  // The decoder comes after the reader because start fetches the header through the open file.
  if (!decoder->codec || !decoder->start(reader->file.get())) return VEMO_CODEC_FAILED;
  source.sample_rate = info.sample_rate;
  source.duration = info.duration;
  // Both bounds are inclusive, so 192000 Hz passes, unlike in the other formats, which stop at
  // 48000.
  return check_sample_rate(info.sample_rate, 8000, 192000);
}

int vemo_flac_open(vemo_ctx* context) {
  // If the library fails to initialise, no worker is opened.
  return zflac_init() == 0 ? open_workers(context, open_source) : VEMO_CODEC_FAILED;
}

void vemo_flac_close(vemo_ctx* context) {
  // The decoders go first, while the library that made them is still initialised.
  close_workers(context);
  zflac_deinit();
}

int vemo_flac_get_frm(vemo_worker* worker, int window_bytes, Window* window) {
  return produce_window(worker, window_bytes, window, {"zflacfd_get_frm"});
}

void* _vemo_mtproc_extfeature_flac_p(void* worker) { return measure_segment(worker, vemo_flac_get_frm); }

void* vemo_flac_extract_p(void* context) {
  return analyse(context, {.thread_name = "VEMOFLACEXTP",
                           .worker_body = _vemo_mtproc_extfeature_flac_p,
                           .worker_name = "_vemo_mtproc_extfeature_flac_p"});
}

}  // namespace

const Pipeline flac_pipeline = {vemo_flac_open, vemo_flac_close, vemo_flac_extract_p};

}  // namespace vemo::engine
