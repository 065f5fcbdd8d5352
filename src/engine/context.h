#pragma once

#include <atomic>
#include <cstdint>

#include "common/file.h"
#include "common/handle.h"
#include "engine/list.h"
#include "engine/worker.h"
#include "vemo/vemo.h"

namespace vemo::engine {

inline constexpr uint32_t engine_magic = magic_word("VEMO");

struct Pipeline;

// Stores the final state and wakes those who wait for it.
void announce_end(vemo_ctx& context, int state);

}  // namespace vemo::engine

struct vemo_ctx : vemo::Handle<vemo::engine::engine_magic> {
  ~vemo_ctx();

  vemo_cfg config{};  // as it stood when the song was opened
  int32_t mode = VEMO_FAST;

  vemo::Owned<char> path;  // of the file table, when vemo_init made it
  vemo::File file;         // held from the detection on
  zcmn_mt file_type = ZCMN_MT_FILE_UNKNOWN;
  const vemo::engine::Pipeline* pipeline = nullptr;

  // Set by the format's open.
  int32_t sample_rate = 0;
  int64_t duration = 0;  // in ticks; the analysis cuts it to what it covers

  vemo::Buffer<vemo::engine::vemo_worker> workers;
  vemo::engine::Thread analysis_thread;
  std::atomic<int> state = VEMO_STATE_READY;
  std::atomic<bool> quit = false;

  // Complete once the state is VEMO_STATE_FINISHED.
  int64_t highlight_ms = 0;
  vemo::engine::ScopedList records;  // stays empty
};
