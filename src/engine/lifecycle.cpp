// The engine's public calls.

#include <condition_variable>
#include <mutex>

#include "common/log.h"
#include "common/units.h"
#include "engine/context.h"
#include "engine/pipeline.h"

namespace vemo::engine {
namespace {

constexpr vemo_cfg default_config = {engine_magic, 0.6F, 1.2F, {30, 40, 12, 4}, 4, {4, 4, 4, 4, 4, 4, 4, 4}};

// Guards the configuration, and the passage of a context's state into and out of VEMO_STATE_EXTRACTING.
std::mutex vemo_mutex;
// One condition serves all contexts, so a waiter must test the state of its own context after each
// wake.
std::condition_variable vemo_cond;
vemo_cfg global_config;

// Each segment of the shortest song that is analysed must span the four windows that the search compares
// around a moment, or no moment is measured within one segment, and the losses at the borders decide.
bool has_usable_worker_count(const vemo_cfg& config) {
  constexpr float windows_per_segment = 4;
  constexpr float shortest_seconds = static_cast<float>(min_duration) / ticks_per_second;
  // Four workers with windows of 1.2 s need 4 * 4 * 1.2 = 19.2 s, which the shortest song must
  // offer.
  return config.worker_count >= 1 &&
         static_cast<float>(config.worker_count) * windows_per_segment * config.window_seconds <=
             shortest_seconds;
}

long id_of(const vemo_ctx* context) { return static_cast<long>(reinterpret_cast<intptr_t>(context)); }

vemo_cfg current_config() {
  const std::lock_guard lock(vemo_mutex);
  // A static record starts zeroed, so a missing magic means that no configuration was set. The
  // caller gets a copy, and a later vemo_set_config leaves songs already open unchanged.
  if (global_config.magic != engine_magic) global_config = default_config;
  return global_config;
}

bool allocate_workers(vemo_ctx& context) {
  if (!context.workers.allocate(context.config.worker_count)) return false;
  int index = 0;
  for (vemo_worker& worker : context.workers) {
    worker.index = index++;
    if (!worker.ring.allocate()) return false;
  }
  return true;
}

Owned<vemo_ctx> ctx_alloc(const vemo_cfg& config, int32_t mode) {
  Owned<vemo_ctx> context = make_owned<vemo_ctx>();
  if (!context) {
    log_line(LogKind::failure, "VEMO_CTX malloc fail \n");
    return nullptr;
  }
  context->config = config;
  context->mode = mode == VEMO_OPEN_ONLY ? VEMO_OPEN_ONLY : VEMO_FAST;
  context->records.reset(list_create());
  return context->records && allocate_workers(*context) ? std::move(context) : nullptr;
}

// Completes a context whose pipeline is open.
int init_param(vemo_ctx& context) {
  constexpr int32_t always_fast_rate = 16000;
  // The pipeline's open sets the rate, so this must run after it. At 16000 or less a context
  // opened with VEMO_OPEN_ONLY turns into VEMO_FAST and can be extracted; at 44100 it keeps its
  // mode.
  if (context.sample_rate <= always_fast_rate) {
    context.mode = VEMO_FAST;
    log_line(LogKind::routine, "change mode to VEMO_FAST ( hz:%d)\n", context.sample_rate);
  }
  for (vemo_worker& worker : context.workers) {
    if (const int result = prepare_worker(worker, context.config); result != VEMO_OK) return result;
  }
  return VEMO_OK;
}

// Releases what init_param allocated.
void deinit_param(vemo_ctx& context) {
  for (vemo_worker& worker : context.workers) worker.input = {};
}

int open_context(Owned<vemo_ctx>& context, const zcmn_mfal& table, int32_t mode) {
  const vemo_cfg config = current_config();
  if (!has_usable_worker_count(config)) return VEMO_UNSUPPORTED;
  // The context goes into the caller's variable at once, so that after a later failure the caller
  // still holds what has to be disposed of.
  context = ctx_alloc(config, mode);
  if (!context) {
    log_line(LogKind::failure, "ctx_alloc() is failed \n");
    return VEMO_NO_MEMORY;
  }

  if (!context->file.open(table)) return VEMO_CANNOT_OPEN;
  if (vemo_get_file_type(&table, context->file.handle(), &context->file_type) != VEMO_OK)
    return VEMO_READ_FAILED;
  // Set before its open runs: if that open fails, the destructor still calls the pipeline's close,
  // which must cope with a half-opened context.
  context->pipeline = pipeline_for(context->file_type);
  if (!context->pipeline) {
    log_line(LogKind::failure, "unknown file type (%d)\n", context->file_type);
    return VEMO_UNSUPPORTED;
  }
  const int result = context->pipeline->open(context.get());
  return result == VEMO_OK ? init_param(*context) : result;
}

}  // namespace

void announce_end(vemo_ctx& context, int state) {
  // The state changes under the lock; otherwise vemo_quit could test the old state, miss this wake
  // and then sleep for good.
  const std::lock_guard lock(vemo_mutex);
  context.state = state;
  vemo_cond.notify_all();
}

}  // namespace vemo::engine

using namespace vemo;
using namespace vemo::engine;

vemo_ctx::~vemo_ctx() {
  // The thread must end first, since it may still use the pipeline's data and the workers' input,
  // which the next two lines release.
  analysis_thread.join();
  if (pipeline) pipeline->close(this);
  deinit_param(*this);
}

vemo_ctx* vemo_init(const vemo_open_param* param, int32_t* error) {
  store(error, VEMO_BAD_HANDLE);
  if (!param || !param->path) return nullptr;
  set_max_core(default_config.worker_count);

  zcmn_mfal table;
  if (zcmn_mfal_init(&table, param->path) != 0) {
    log_line(LogKind::failure, "zcmn_mfal_init() failed\n");
    store(error, VEMO_UNSUPPORTED);
    return nullptr;
  }
  // zcmn_mfal_init put the path on the heap. From here on a failure frees it, and success moves it
  // into the context.
  Owned<char> path(table.path);

  int32_t result = VEMO_OK;
  vemo_ctx* context = vemo_open_mfal(&table, param, &result);
  store(error, result);
  if (!context) {
    log_line(LogKind::failure, "vemo_init() fail. err code (%d) \n", result);
    return nullptr;
  }
  context->path = std::move(path);
  log_line(LogKind::routine, "vemo_init (%ld, mt:%d). \n", id_of(context), context->file_type);
  return context;
}

vemo_ctx* vemo_open_mfal(const zcmn_mfal* table, const vemo_open_param* param, int32_t* error) {
  Owned<vemo_ctx> context;
  const int result = table && param ? open_context(context, *table, param->mode) : VEMO_BAD_HANDLE;
  return finish_create(std::move(context), result, error);
}

int vemo_is_extractable(vemo_ctx* context) {
  if (!is_valid(context)) return VEMO_BAD_HANDLE;
  // A song of exactly min_duration is refused, and so is a context whose extraction has begun.
  // vemo_extract itself tests the state and the mode, not the length.
  return context->state == VEMO_STATE_READY && context->duration > min_duration ? VEMO_OK : VEMO_UNSUPPORTED;
}

int vemo_extract(vemo_ctx* context) {
  if (!is_valid(context)) return VEMO_BAD_HANDLE;
  // Testing and changing the state under one lock lets only one of two simultaneous calls start a
  // thread.
  const std::lock_guard lock(vemo_mutex);
  if (context->state != VEMO_STATE_READY || context->mode != VEMO_FAST) return VEMO_WRONG_STATE;
  context->state = VEMO_STATE_EXTRACTING;
  // announce_end needs the same lock, so even a very quick thread can store its final state only
  // after this function is done. A thread that does not start shows as VEMO_STATE_FAILED in
  // vemo_get_stat, not in the return value.
  if (!context->analysis_thread.start(context->pipeline->extract, context))
    context->state = VEMO_STATE_FAILED;
  return VEMO_OK;
}

int vemo_get_stat(vemo_ctx* context) { return is_valid(context) ? context->state.load() : VEMO_BAD_HANDLE; }

int vemo_get_info(vemo_ctx* context, vemo_info* info) {
  if (!is_valid(context)) return VEMO_BAD_HANDLE;
  if (context->state != VEMO_STATE_FINISHED) return VEMO_WRONG_STATE;
  // Without a record the call returns the number of slots to bring, and an empty list still gives
  // 1.
  if (!info) return std::max(static_cast<int>(context->records->count), 1);
  info->highlight_ms = context->highlight_ms;
  info->duration_ms = context->duration / ticks_per_millisecond;
  info->record_count = context->records->count;
  return VEMO_OK;
}

int vemo_quit(vemo_ctx* context) {
  if (!is_valid(context)) return VEMO_BAD_HANDLE;
  std::unique_lock lock(vemo_mutex);
  if (context->state != VEMO_STATE_EXTRACTING) return VEMO_OK;
  context->quit = true;
  for (vemo_worker& worker : context->workers) worker.quit = true;
  // The wait gives up the lock while it sleeps, because announce_end needs it. The state may turn
  // out to be VEMO_STATE_FINISHED if the analysis ended before it saw the flags.
  vemo_cond.wait(lock, [&] { return context->state != VEMO_STATE_EXTRACTING; });
  return VEMO_OK;
}

int vemo_deinit(vemo_ctx* context) {
  if (!is_valid(context)) return VEMO_BAD_HANDLE;
  // Taken now because the last log line is written after the context is gone.
  const long id = id_of(context);
  if (const int state = context->state; state == VEMO_STATE_READY || state == VEMO_STATE_EXTRACTING) {
    vemo_quit(context);
    log_line(LogKind::routine, "run vemo_quit() forcely (id:%ld) \n", id);
  }
  delete_handle(context);
  log_line(LogKind::routine, "vemo_deinit(%ld) \n", id);
  return VEMO_OK;
}

void vemo_set_config(vemo_cfg config) {
  const std::lock_guard lock(vemo_mutex);
  global_config = config;
  // The magic marks the record as set, whatever the caller put there; without it the next open
  // would restore the defaults. The worker count is checked at that open, not here.
  global_config.magic = engine_magic;
}

// Before the first open, and before any vemo_set_config, the record reads as what that open would use: a
// caller who changes one word of it and sets it back keeps the defaults of the others.
vemo_cfg vemo_get_config() {
  const std::lock_guard lock(vemo_mutex);
  return global_config.magic == engine_magic ? global_config : default_config;
}
