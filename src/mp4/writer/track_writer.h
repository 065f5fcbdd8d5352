// One track of the writer: gathers samples into chunks, and keeps the tables that describe them.
#pragma once

#include <cstdint>
#include <optional>

#include "common/file.h"
#include "common/memory.h"
#include "mp4/element_list.h"
#include "mp4/writer/sample_description.h"
#include "mp4/writer/stream_params.h"

namespace vemo::mp4 {

// The entries are kept big-endian, ready to be written.
struct TrackTables {
  SampleDescriptions descriptions;
  zmp4f_mblk time_runs{8};
  zmp4f_mblk sample_sizes{4};
  zmp4f_mblk chunk_runs{12};
  zmp4f_mblk chunk_offsets{8};
  zmp4f_mblk sync_samples{4};
};

// The bytes of a track, in all and in windows of one second.
class RateMeter {
 public:
  // `elapsed` is the sample's time, counted from the first.
  void add(uint32_t size, uint64_t elapsed);
  Bitrates bitrates(uint64_t whole_seconds) const;
  uint64_t total_bytes() const { return total_bytes_; }

 private:
  uint64_t total_bytes_ = 0;
  uint64_t window_bytes_ = 0;
  uint64_t window_end_ = 0;
  uint64_t largest_window_ = 0;
  uint32_t largest_sample_ = 0;
};

class TrackWriter {
 public:
  [[nodiscard]] bool open(File& file, const zmp4fms_params& valid_params);
  // Returns a ZMP4FM_ code. A failure leaves no trace of the sample.
  int put(Bytes sample, uint64_t time, bool is_key);
  // Writes what is buffered and completes the tables.
  [[nodiscard]] bool finish();

  const StreamParams& params() const { return params_; }
  const TrackTables& tables() const { return tables_; }
  bool empty() const { return tables_.sample_sizes.count == 0; }
  // In the track's timescale, up to the end of the last sample, which lasts as long as the one before it.
  uint64_t media_duration() const { return position_ + run_delta_; }
  // In milliseconds, truncated.
  uint64_t milliseconds() const;
  // Written or still buffered.
  uint64_t media_size() const { return meter_.total_bytes(); }

 private:
  [[nodiscard]] bool flush_chunk();
  void add_to_chunk(Bytes sample);
  // Null when `time` is before the previous sample's, or too long after it for the time-to-sample table.
  std::optional<uint64_t> position_of(uint64_t time) const;
  void add_time(uint64_t time, uint64_t position);

  File* file_ = nullptr;
  StreamParams params_;
  TrackTables tables_;
  RateMeter meter_;

  Buffer<uint8_t> chunk_;
  size_t chunk_bytes_ = 0;
  uint32_t chunk_samples_ = 0;
  uint32_t previous_chunk_samples_ = 0;

  // Each sample's position in the timescale comes from its own time, not from the sum of rounded durations,
  // so that the durations add up to the times given.
  uint64_t first_time_ = 0;  // in ticks of 100 ns
  uint64_t elapsed_ = 0;     // from the first sample to the last, in ticks of 100 ns
  uint64_t position_ = 0;    // of the last sample, from the first
  uint32_t run_count_ = 0;   // the open entry of the time-to-sample table
  uint32_t run_delta_ = 0;
};

}  // namespace vemo::mp4
