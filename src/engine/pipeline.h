// A pipeline binds the engine to the reader and the decoder of one format. Each is a file of pipelines/.
#pragma once

#include <cstdint>
#include <span>

#include "common/memory.h"
#include "engine/analysis.h"
#include "engine/context.h"
#include "engine/source.h"
#include "engine/worker.h"

namespace vemo::engine {

struct Pipeline {
  int (*open)(vemo_ctx* context);
  void (*close)(vemo_ctx* context);  // also runs after an open that failed
  ThreadBody* extract;
};

extern const Pipeline wav_pipeline;
extern const Pipeline mp123_pipeline;
extern const Pipeline aac_pipeline;
extern const Pipeline flac_pipeline;
extern const Pipeline wma_pipeline;
extern const Pipeline mp4a_pipeline;
extern const Pipeline ogg_pipeline;

// Null for a type that has none.
const Pipeline* pipeline_for(zcmn_mt file_type);

// One worker's own view of the song. Its reader and decoder go to the worker.
struct Source {
  Owned<Reader> reader;
  Owned<Decoder> decoder;
  int32_t sample_rate = 0;
  int64_t duration = 0;  // in ticks
};

// Fills `source`, and returns VEMO_OK or the engine's code for what went wrong.
using OpenSource = int(const zcmn_mfal& table, Source& source);

// The bodies of every format's open and close.
int open_workers(vemo_ctx* context, OpenSource* open_source);
void close_workers(vemo_ctx* context);

// As open_workers, on a thread for each, for a reader that goes through the whole file when it opens.
int open_workers_side_by_side(vemo_ctx* context, OpenSource* open_source);

// Makes a Reader or Decoder of type T in `slot` and returns it; null without memory.
template <typename T, typename Base, typename... Arguments>
T* emplace(Owned<Base>& slot, Arguments&&... arguments) {
  slot = make_owned<T>(std::forward<Arguments>(arguments)...);
  return static_cast<T*>(slot.get());
}

// The index of the first audio stream among the first `count` of a container's stream kinds, or -1.
template <typename Kinds>
int first_audio_stream(const Kinds& kinds, int count) {
  for (int index = 0; index < count && index < std::ssize(kinds); ++index) {
    if (kinds[index] == ZCMN_STREAM_AUDIO) return index;
  }
  return -1;
}

// VEMO_OK for a rate within the bounds, else VEMO_UNSUPPORTED.
constexpr int check_sample_rate(int64_t rate, int lowest, int highest) {
  return rate >= lowest && rate <= highest ? VEMO_OK : VEMO_UNSUPPORTED;
}

}  // namespace vemo::engine
