/*
 * Joins the reader of raw AAC files to the shared AacDecoder and offers the pair as aac_pipeline.
 * Opening gives each worker a reader and a decoder by way of open_source, and extraction hands
 * analyse a worker body that gets its windows from vemo_aac_get_frm.
 */
#include <array>

#include "engine/pipelines/aac_decoder.h"
#include "vemo/aacfile.h"

namespace vemo::engine {
namespace {

struct AacReader final : Reader {
  int seek(int64_t target, int64_t& reached) override { return zaacfd_seek(file.get(), &target, &reached); }

  int read(std::span<uint8_t> buffer, FrameInfo& frame) override {
    return zaacfd_get_frm(file.get(), buffer.data(), buffer.size(), &frame.length, &frame.start, &frame.end);
  }

  Scoped<zaacfd_ctx, zaacfd_delete> file;
};

int open_source(const zcmn_mfal& table, Source& source) {
  auto* reader = emplace<AacReader>(source.reader);
  if (!reader) return VEMO_NO_MEMORY;
  // This asks for a scan of the whole file, which is why vemo_aac_open opens the workers side by
  // side and not in turn.
  const int64_t duration_hint = ZAACFD_SCAN_ALL;
  zaacfd_info info = {};
  reader->file.reset(zaacfd_create(&table, &duration_hint, &info, nullptr));
  if (!reader->file) return VEMO_CANNOT_OPEN;
  source.duration = info.duration;
  std::array<uint8_t, 2> config;  // what an ADTS header or an ADIF program configuration tells
  uint32_t length = 0;
  // Without a readable configuration the length becomes 0, check_stream accepts the empty span,
  // and the stream still gets its decoder.
  if (zaacfd_get_fmt(reader->file.get(), config.data(), config.size(), &length) != ZAACFD_OK) length = 0;
  if (const int result = AacDecoder::check_stream(Bytes(config).first(length))) return result;
  // The rate is checked last, after the decoder exists: 96000 Hz ends in VEMO_UNSUPPORTED, and
  // 48000 Hz still passes.
  return AacDecoder::open(source, info.sample_rate, info.channels);
}

int vemo_aac_open(vemo_ctx* context) { return open_workers_side_by_side(context, open_source); }

// Needs no deinit of its own, because AacDecoder's destructor calls zaac_deinit.
void vemo_aac_close(vemo_ctx* context) { close_workers(context); }

int vemo_aac_get_frm(vemo_worker* worker, int window_bytes, Window* window) {
  return produce_window(worker, window_bytes, window, {"zaacfd_get_frm"});
}

void* _vemo_mtproc_extfeature_aac_p(void* worker) { return measure_segment(worker, vemo_aac_get_frm); }

void* vemo_aac_extract_p(void* context) {
  return analyse(context, {.thread_name = "VEMOAACEXTP",
                           .worker_body = _vemo_mtproc_extfeature_aac_p,
                           .worker_name = "_vemo_mtproc_extfeature_aac_p"});
}

}  // namespace

const Pipeline aac_pipeline = {vemo_aac_open, vemo_aac_close, vemo_aac_extract_p};

}  // namespace vemo::engine

// Takes a frame from the reader to learn its rate, so the caller's position in the file moves on.
// Gives -1 if the read or the decoder's inspection fails.
int vemo_aac_get_hz(zaacfd_ctx* reader, zaacd_ctx* decoder) {
  return vemo::engine::next_aac_frame_rate(
      [&](auto... arguments) { return zaacfd_get_frm(reader, arguments...); }, decoder);
}
