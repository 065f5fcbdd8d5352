/*
 * Joins the MPEG audio file reader to the shared MpegAudioDecoder, for layers 1, 2 and 3 alike,
 * and offers the pair as mp123_pipeline. The workers are opened in turn, each with its own reader
 * and decoder. Extraction then passes analyse a worker body that gets its windows through
 * vemo_mp123_get_frm.
 */
#include "engine/pipeline.h"
#include "engine/pipelines/mpeg_audio_decoder.h"
#include "vemo/mp3file.h"

namespace vemo::engine {
namespace {

// The codes of the file module are passed on unchanged. The engine can read its end code because
// pipeline.cpp asserts that it equals end_of_data.
struct Mp3Reader final : Reader {
  int seek(int64_t target, int64_t& reached) override { return zmp123fd_seek(file.get(), &target, &reached); }

  int read(std::span<uint8_t> buffer, FrameInfo& frame) override {
    return zmp123fd_get_frm(file.get(), buffer.data(), buffer.size(), &frame.length, &frame.start,
                            &frame.end);
  }

  Scoped<zmp123fd_ctx, zmp123fd_delete> file;
};

int open_source(const zcmn_mfal& table, Source& source) {
  auto* reader = emplace<Mp3Reader>(source.reader);
  if (!reader) return VEMO_NO_MEMORY;
  constexpr int64_t no_duration_hint = 0;
  zmp123fd_info info = {};
  reader->file.reset(zmp123fd_create(&table, &no_duration_hint, &info, nullptr));
  if (!reader->file) return VEMO_CANNOT_OPEN;
  // This also initialises the decoder library, so vemo_mp123_open has no init of its own.
  if (const int result = MpegAudioDecoder::open(source); result != VEMO_OK) return result;

  source.sample_rate = info.sample_rate;
  source.duration = info.duration;
  // The rate is the one that the file reader reports. A rate of 0 is refused like one above 48000,
  // and as open_workers adopts a source only on VEMO_OK, the worker then gets neither reader nor
  // decoder.
  return check_sample_rate(info.sample_rate, 1, MpegAudioDecoder::max_sample_rate);
}

int vemo_mp123_open(vemo_ctx* context) { return open_workers(context, open_source); }

void vemo_mp123_close(vemo_ctx* context) {
  // Deletes the decoders before the library is released.
  close_workers(context);
  zmp123_deinit();
}

int vemo_mp123_get_frm(vemo_worker* worker, int window_bytes, Window* window) {
  return produce_window(worker, window_bytes, window, {"zmp123fd_get_frm"});
}

void* _vemo_mtproc_extfeature_mp123_p(void* worker) { return measure_segment(worker, vemo_mp123_get_frm); }

void* vemo_mp123_extract_p(void* context) {
  return analyse(context, {.thread_name = "VEMOMP3EXTP",
                           .worker_body = _vemo_mtproc_extfeature_mp123_p,
                           .worker_name = "_vemo_mtproc_extfeature_mp123_p"});
}

}  // namespace

const Pipeline mp123_pipeline = {vemo_mp123_open, vemo_mp123_close, vemo_mp123_extract_p};

}  // namespace vemo::engine
