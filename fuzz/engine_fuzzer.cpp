// Takes a whole file through the engine.

#include <unistd.h>

#include <algorithm>

#include "common/log.h"
#include "engine/analysis.h"
#include "engine/context.h"
#include "support/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vemo::set_log_sink([](vemo::LogKind, const char*) {});
  // An input is a few seconds long. Short windows give the search a curve even so.
  vemo_set_config({0, 0.05F, 0.1F, {}, 2, {}});

  const vemo::test::MemoryFile file({data, size});
  const vemo_open_param param = {nullptr, VEMO_FAST};
  const vemo::Scoped<vemo_ctx, vemo_deinit> song(vemo_open_mfal(file.table(), &param, nullptr));
  if (!song) return 0;

  // Nothing would be decoded of a song that admits to being short.
  song->duration = std::max(song->duration, vemo::engine::min_duration + 1);
  vemo_extract(song.get());
  while (vemo_get_stat(song.get()) == VEMO_STATE_EXTRACTING) usleep(50);
  return 0;
}
