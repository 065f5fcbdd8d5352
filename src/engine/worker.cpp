/*
 * Turns one segment of a song into a list of power values. measure_segment seeks the reader, sizes
 * that list and asks its callback for window after window; produce_window, the body meant for that
 * callback, has fill_ring read and decode frames until the ring holds enough samples. All state
 * lives in the vemo_worker, so a partly decoded frame and samples still in the ring carry over to
 * the next window. prepare_worker has to succeed first, because it sets the window shape and
 * allocates the input buffer.
 */
#include "engine/worker.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "common/log.h"
#include "common/units.h"
#include "engine/analysis.h"

namespace vemo::engine {
namespace {

constexpr int sample_bytes = sizeof(int16_t);
constexpr int max_decode_failures = 5;  // in a row

// The small addend keeps a product that rounding left just under a whole number from losing a
// sample: 4409.9995 becomes 4410.0005 and gives 4410, not 4409.
int samples_in(float seconds, int32_t sample_rate) {
  return truncate_to<int>(static_cast<double>(static_cast<float>(sample_rate) * seconds) + 0.001);
}

int read_frame(vemo_worker& worker, ReadLog log) {
  FrameInput& input = worker.input;
  const int result = worker.reader->read(input.buffer, input.info);
  // A frame that ends past the segment also ends the data, so a frame across the boundary is left
  // out.
  if (result == end_of_data || (result == 0 && input.info.end > worker.segment_end)) return end_of_data;
  if (result == 0) {
    input.undecoded = input.buffer.span().first(std::min<size_t>(input.info.length, input.buffer.size()));
    return VEMO_OK;
  }
  if (log.with_position) {
    log_line(LogKind::failure, "%s() is error (%d), (thdn:%d /start:%lld), (dmx_start:%lld /dmx_end:%lld) \n",
             log.call, result, worker.index, static_cast<long long>(worker.segment_start),
             static_cast<long long>(input.info.start), static_cast<long long>(input.info.end));
  } else {
    log_line(LogKind::failure, "%s() is error (%d)\n", log.call, result);
  }
  return VEMO_READ_FAILED;
}

// One call of the decoder on the frame in hand. Returns the decoder's code.
int decode_step(vemo_worker& worker) {
  Decoder& decoder = *worker.decoder;
  std::span<uint8_t>& undecoded = worker.input.undecoded;
  zcmn_bs_buf input = {undecoded.data(), static_cast<uint32_t>(undecoded.size()), 0,
                       decoder.traits.media_type};
  zcmn_pcm_buf pcm = {};
  pcm.data[0] = worker.ring.make_room();

  const Decoder::Outcome outcome = decoder.decode(input, pcm);
  const bool succeeded = outcome.result == 0;
  if (succeeded && outcome.has_pcm)
    worker.ring.commit(static_cast<int>(pcm.bytes[0] / sample_bytes), pcm.channels);

  // A decoder that takes whole frames gives the frame up even when it fails. One that works in
  // steps drops it on a success without PCM, moves on by what it consumed on a success with PCM,
  // and keeps the bytes after a failure, so that fill_ring offers them again.
  if (!decoder.traits.decodes_in_steps || (succeeded && !outcome.has_pcm)) {
    undecoded = {};
  } else if (succeeded) {
    undecoded = undecoded.subspan(std::min<size_t>(outcome.bytes_consumed, undecoded.size()));
  }
  return outcome.result;
}

void log_decode_failure(const vemo_worker& worker, int result) {
  log_line(LogKind::failure,
           "%s() is error (%d), (dec_fail_num:%d), (thdn:%d /start:%lld), (dmx_start:%lld /dmx_end:%lld)\n",
           worker.decoder->traits.call, result, max_decode_failures, worker.index,
           static_cast<long long>(worker.segment_start), static_cast<long long>(worker.input.info.start),
           static_cast<long long>(worker.input.info.end));
}

// Decodes until the ring holds `samples`.
int fill_ring(vemo_worker& worker, int samples, ReadLog read_log) {
  for (int failures = 0; worker.ring.filled() < samples;) {
    // Quitting counts as end of data, so measure_segment does not mark the worker as failed.
    if (worker.quit.load(std::memory_order_relaxed)) return end_of_data;
    if (worker.input.undecoded.empty()) {
      if (const int result = read_frame(worker, read_log); result != VEMO_OK) return result;
      if (worker.input.undecoded.empty() && worker.decoder->traits.decodes_in_steps) continue;
    }
    if (const int result = decode_step(worker); result == 0) {
      failures = 0;
    } else if (++failures < max_decode_failures) {
      // The first four failures in a row each lead to a reset and another try; the fifth gives up.
      // The count starts anew with each call.
      worker.decoder->reset();
    } else {
      log_decode_failure(worker, result);
      return VEMO_READ_FAILED;
    }
  }
  return VEMO_OK;
}

// Room for the windows of a segment from `start` to `end`, in ticks. A file can claim any time and any rate
// for its frames, so there is room for twice as many as the times allow, and for no more than the longest
// song could need twice.
int windows_in_segment(const WindowShape& shape, int64_t start, int64_t end) {
  const float hop_ticks = shape.hop_seconds * static_cast<float>(ticks_per_second);
  const int most = truncate_to<int>(2 * max_analysed_seconds / shape.hop_seconds);
  // Subtracting as doubles cannot overflow, whatever times the file claims, and an end before the
  // start counts as no length.
  const double segment_hops =
      std::max(static_cast<double>(end) - static_cast<double>(start), 0.0) / hop_ticks;
  // With a hop of 0.5 s, a segment of 10 s has 20 hops and gets room for 2 * (20 + 2) = 44
  // windows, if `most` allows it.
  return static_cast<int>(std::min<double>(2 * (segment_hops + 2), most));
}

}  // namespace

int prepare_worker(vemo_worker& worker, const vemo_cfg& config) {
  const int hop = samples_in(config.hop_seconds, worker.sample_rate);
  const int window = samples_in(config.window_seconds, worker.sample_rate);
  const int frame_room = (worker.decoder->traits.output_maximum + 1) / sample_bytes;
  // fill_ring still decodes a frame when the ring is a single sample short of a window, so a whole
  // frame must fit on top of the window. A positive hop also keeps windows_in_segment from
  // dividing by zero.
  const bool is_usable = worker.sample_rate > 0 && hop > 0 && config.hop_seconds <= config.window_seconds &&
                         window <= WindowRing::capacity - frame_room;
  if (!is_usable) return VEMO_UNSUPPORTED;
  worker.shape = {config.hop_seconds, config.window_seconds, hop * sample_bytes, window * sample_bytes};
  return worker.input.buffer.allocate(worker.decoder->traits.input_maximum) ? VEMO_OK : VEMO_NO_MEMORY;
}

int produce_window(vemo_worker* worker, int window_bytes, Window* window, ReadLog read_log) {
  if (!worker) return VEMO_BAD_HANDLE;
  const int samples = window_bytes / sample_bytes;
  const int result = fill_ring(*worker, samples, read_log);
  WindowRing& ring = worker->ring;
  *window = result == VEMO_OK ? ring.take(samples, worker->shape.hop_bytes / sample_bytes) : ring.held();
  return result;
}

void* measure_segment(void* argument, WindowProducer* get_frm) {
  vemo_worker& worker = *static_cast<vemo_worker*>(argument);
  const WindowShape& shape = worker.shape;
  int64_t reached = 0;
  if (worker.reader->seek(worker.segment_start, reached) != 0) return nullptr;
  // The seek may land elsewhere than asked; the room, the times and the log lines go by the place
  // reached.
  worker.segment_start = reached;
  if (!worker.powers.allocate(windows_in_segment(shape, reached, worker.segment_end))) {
    worker.failed = true;
    return nullptr;
  }

  const auto sample_count =
      static_cast<int32_t>(static_cast<float>(worker.sample_rate) * shape.window_seconds);
  int64_t time = reached / ticks_per_millisecond;
  for (int windows_left = worker.powers.capacity(); windows_left > 0 && !worker.quit; --windows_left) {
    Window window;
    if (const int result = get_frm(&worker, shape.window_bytes, &window); result != VEMO_OK) {
      // Running out of data is the normal end; the incomplete window that comes with it is not
      // measured.
      worker.failed = result != end_of_data;
      break;
    }
    get_powerlv(&worker.powers, time, sample_count, window);
    time = truncate_to<int64_t>(static_cast<float>(time) + shape.hop_seconds * 1000.0F);
  }
  return nullptr;
}

}  // namespace vemo::engine
