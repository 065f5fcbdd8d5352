/*
 * Runs the analysis of one song from start to end. It splits the duration among the workers,
 * starts their threads, waits for them and then searches the whole song for the highlight. The end
 * is announced in every case, and only a request to quit gives the failed state: a failed worker
 * merely leaves the highlight unsearched.
 */
#include "engine/analysis.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "common/log.h"
#include "engine/context.h"
#include "engine/highlight.h"

namespace vemo::engine {
namespace {

// Segments meet on the grid of hops. A worker stops where a seek to the border lands, which is where the next
// starts.
void run_workers(vemo_ctx& context, std::span<vemo_worker> workers, ThreadBody* body) {
  const int64_t length = context.duration / std::ssize(workers);
  const auto hop = truncate_to<int64_t>(context.config.hop_seconds * 1000.0F * 1000.0F * 10.0F);
  // Dividing before the last multiplication rounds down to a whole hop: with a length of 50 s and
  // a hop of 3 s, border(1) is 48 s.
  const auto border = [&](int index) { return index * length / hop * hop; };

  for (vemo_worker& worker : workers) {
    if (context.quit) break;
    worker.segment_start = border(worker.index);
    worker.segment_end = context.duration;
    if (&worker != &workers.back()) {
      const int64_t nominal_end = border(worker.index + 1);
      int64_t reached = 0;
      // The seek uses the worker's own reader, so it has to happen before the thread starts.
      worker.segment_end = worker.reader->seek(nominal_end, reached) == 0 ? reached : nominal_end;
    }
    if (!worker.thread.start(body, &worker)) worker.failed = true;
  }
  for (vemo_worker& worker : workers) worker.thread.join();
}

// Returns the final state.
int run_analysis(vemo_ctx& context, const AnalysisPlan& plan) {
  if (context.duration <= min_duration) return VEMO_STATE_FINISHED;
  // Written back to the context, so the segments are cut from the shortened duration.
  context.duration = std::min(context.duration, max_analysed_seconds * ticks_per_second);
  set_thread_name(plan.thread_name);

  const std::span<vemo_worker> workers =
      context.workers.span().first(plan.single_segment ? 1 : context.workers.size());
  run_workers(context, workers, plan.worker_body);
  if (context.quit) return VEMO_STATE_FAILED;

  if (std::any_of(workers.begin(), workers.end(), [](const vemo_worker& worker) { return worker.failed; })) {
    log_line(LogKind::failure, "%s() is failed. goto QUICK_RET.\n", plan.worker_name);
  } else {
    context.highlight_ms = vemo_get_highlt_bypower(context);
  }
  return VEMO_STATE_FINISHED;
}

}  // namespace

void* analyse(void* context, const AnalysisPlan& plan) {
  vemo_ctx& song = *static_cast<vemo_ctx*>(context);
  announce_end(song, run_analysis(song, plan));
  return nullptr;
}

}  // namespace vemo::engine
