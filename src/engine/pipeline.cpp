/*
 * Picks the pipeline for a file type and gives each worker of a context its own reader and
 * decoder. A format's open_source fills a Source from the context's file table, and adopt then
 * moves that Source into the worker, so workers share the table but no reader or decoder. The
 * sources are opened either in turn or on threads, and adoption always happens on the calling
 * thread.
 */
#include "engine/pipeline.h"

#include "vemo/aacfile.h"
#include "vemo/asf.h"
#include "vemo/flac.h"
#include "vemo/mp3file.h"
#include "vemo/mp4.h"
#include "vemo/ogg.h"
#include "vemo/wav.h"

namespace vemo::engine {
namespace {

// A pipeline's Reader passes on its module's own codes, and the worker takes end_of_data for the end.
static_assert(ZWAVD_END == end_of_data);
static_assert(ZMP123FD_END == end_of_data);
static_assert(ZAACFD_END == end_of_data);
static_assert(ZMP4FD_END == end_of_data);
static_assert(ZFLACFD_END == end_of_data);
static_assert(ZWMF_END == end_of_data);
static_assert(ZOGGD_END == end_of_data);

// The reader keeps a pointer to the worker's quit flag, so the worker must stay at its address for
// as long as it has the reader. Each adoption writes the context's rate and duration again, and
// the last one stands.
void adopt(vemo_ctx& context, vemo_worker& worker, Source& source) {
  worker.reader = std::move(source.reader);
  worker.reader->quit = &worker.quit;
  worker.decoder = std::move(source.decoder);
  worker.sample_rate = context.sample_rate = source.sample_rate;
  context.duration = source.duration;
}

// What one opening thread takes and gives back. The thread is declared last and so is destroyed
// first, while the source and the result that its body writes still exist.
struct Opening {
  const zcmn_mfal* table = nullptr;
  OpenSource* open_source = nullptr;
  Source source;
  int result = VEMO_OK;
  Thread thread;
};

void* run_opening(void* argument) {
  Opening& opening = *static_cast<Opening*>(argument);
  opening.result = opening.open_source(*opening.table, opening.source);
  return nullptr;
}

}  // namespace

const Pipeline* pipeline_for(zcmn_mt file_type) {
  switch (file_type) {
    case ZCMN_MT_MP1:
    case ZCMN_MT_MP2:
    case ZCMN_MT_MP3: return &mp123_pipeline;
    case ZCMN_MT_FILE_WAV: return &wav_pipeline;
    case ZCMN_MT_FILE_AAC: return &aac_pipeline;
    case ZCMN_MT_FILE_MP4: return &mp4a_pipeline;
    case ZCMN_MT_FLAC: return &flac_pipeline;
    case ZCMN_MT_FILE_ASF: return &wma_pipeline;
    case ZCMN_MT_FILE_OGG: return &ogg_pipeline;
    default: return nullptr;
  }
}

int open_workers(vemo_ctx* context, OpenSource* open_source) {
  if (!context) return VEMO_BAD_HANDLE;
  if (!context->file.is_open()) return VEMO_CANNOT_OPEN;
  for (vemo_worker& worker : context->workers) {
    Source source;
    // Workers adopted before a failure keep what they have until close_workers, while the failed
    // source is dropped here.
    if (const int result = open_source(context->file.table(), source); result != VEMO_OK) return result;
    adopt(*context, worker, source);
  }
  return VEMO_OK;
}

int open_workers_side_by_side(vemo_ctx* context, OpenSource* open_source) {
  if (!context) return VEMO_BAD_HANDLE;
  if (!context->file.is_open()) return VEMO_CANNOT_OPEN;
  Buffer<Opening> openings;
  if (!openings.allocate(context->workers.size())) return VEMO_NO_MEMORY;
  for (Opening& opening : openings) {
    opening.table = &context->file.table();
    opening.open_source = open_source;
    // The calling thread takes the last opening itself, so four workers need three threads. An
    // opening whose thread cannot start also runs here, which costs time but does not fail.
    const bool is_last = &opening == &openings.span().back();
    if (is_last || !opening.thread.start(run_opening, &opening)) run_opening(&opening);
  }
  for (vemo_worker& worker : context->workers) {
    Opening& opening = openings[worker.index];
    // Join before touching the result or the source, since the thread writes both. Failures are
    // reported in worker order, not in the order in which they happen.
    opening.thread.join();
    if (opening.result != VEMO_OK) return opening.result;
    adopt(*context, worker, opening.source);
  }
  return VEMO_OK;
}

void close_workers(vemo_ctx* context) {
  for (vemo_worker& worker : context->workers) {
    worker.reader.reset();
    worker.decoder.reset();
  }
}

}  // namespace vemo::engine
