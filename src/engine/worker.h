// A worker measures the windows of one segment of the song, on its own thread, with its own reader and
// decoder.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/memory.h"
#include "engine/power.h"
#include "engine/source.h"
#include "engine/thread.h"
#include "engine/window_ring.h"
#include "vemo/vemo.h"

namespace vemo::engine {

// The compressed frame in hand.
struct FrameInput {
  Buffer<uint8_t> buffer;
  FrameInfo info;
  std::span<uint8_t> undecoded;  // a decoder that works in steps may leave some for the next window
};

// The same two lengths in the units in which they are needed.
struct WindowShape {
  float hop_seconds = 0;
  float window_seconds = 0;
  int hop_bytes = 0;  // of mono 16-bit PCM
  int window_bytes = 0;
};

struct vemo_worker {
  int index = 0;

  // Set by the format's open.
  Owned<Reader> reader;
  Owned<Decoder> decoder;
  int32_t sample_rate = 0;

  WindowShape shape;
  FrameInput input;
  WindowRing ring;
  PowerList powers;

  int64_t segment_start = 0;  // in ticks
  int64_t segment_end = 0;
  std::atomic<bool> quit = false;
  bool failed = false;
  Thread thread;
};

// Fits a worker whose reader and decoder are open to the configuration. VEMO_UNSUPPORTED when that gives no
// usable windows at its sample rate.
int prepare_worker(vemo_worker& worker, const vemo_cfg& config);

// Hands out the next window, valid until the next call. Returns VEMO_OK, end_of_data with the incomplete
// rest, or an error.
using WindowProducer = int(vemo_worker* worker, int window_bytes, Window* window);

// How a format logs a failure of its reader.
struct ReadLog {
  const char* call;
  bool with_position = true;
};

// The body of every format's WindowProducer.
int produce_window(vemo_worker* worker, int window_bytes, Window* window, ReadLog read_log);

// The body of every format's worker thread.
void* measure_segment(void* worker, WindowProducer* get_frm);

}  // namespace vemo::engine
