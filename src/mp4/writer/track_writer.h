// One track of the writer: gathers samples into chunks, and keeps the tables that describe them.
#pragma once

#include <cstdint>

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
  Bitrates bitrates(uint64_t duration) const;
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
  // Up to the start of the last sample, in ticks.
  uint64_t duration() const { return duration_; }
  // Written or still buffered.
  uint64_t media_size() const { return meter_.total_bytes(); }

 private:
  [[nodiscard]] bool flush_chunk();
  void add_to_chunk(Bytes sample);
  void add_time(uint64_t time);

  File* file_ = nullptr;
  StreamParams params_;
  TrackTables tables_;
  RateMeter meter_;

  Buffer<uint8_t> chunk_;
  size_t chunk_bytes_ = 0;
  uint32_t chunk_samples_ = 0;
  uint32_t previous_chunk_samples_ = 0;

  uint64_t previous_time_ = 0;
  uint64_t duration_ = 0;
  uint32_t run_count_ = 0;  // the open entry of the time-to-sample table
  uint32_t run_delta_ = 0;
};

}  // namespace vemo::mp4
