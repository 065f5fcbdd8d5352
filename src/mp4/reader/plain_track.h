// Reading a track whose samples the tables of `stbl` describe (ISO/IEC 14496-12, 8.6 and 8.7).
#pragma once

#include <cstdint>
#include <optional>

#include "mp4/reader/sample_data.h"
#include "mp4/reader/table_cursor.h"

namespace vemo::mp4 {

// An entry of `stts`.
struct TimeRun {
  uint32_t sample_count;
  uint32_t sample_delta;
};

// An entry of `stsc`.
struct ChunkRun {
  uint32_t first_chunk;  // from 0
  uint32_t samples_per_chunk;
  uint32_t description_index;
};

// The start of an `stts` entry, from which a search for a later sample can go on.
struct TimeRunStart {
  uint32_t index = 0;
  uint32_t sample = 0;
  int64_t time = 0;
};

// The current sample. The counts of samples left include it, and at 0 the next entry or chunk is due.
struct SamplePosition {
  uint32_t sample = 0;
  SampleExtent extent;
  bool is_prepared = false;  // duration and extent are the current sample's

  int64_t time = 0;
  int64_t duration = 0;
  uint32_t left_in_time_run = 0;
  uint32_t next_time_run = 0;

  uint32_t left_in_chunk = 0;
  uint32_t next_chunk = 0;
  uint32_t chunk_run_index = 0;
  ChunkRun chunk_run{};
  ChunkRun next_chunk_run{};
};

struct PlainState {
  SamplePosition position;
  zmp4fd_tbl_cursor stsc;
  zmp4fd_tbl_cursor chunk_offsets;
  zmp4fd_tbl_cursor stts;
  zmp4fd_tbl_cursor stsz;  // not opened when the size is constant
};

[[nodiscard]] bool open_table_cursors(zmp4fds_ctx& stream, const zcmn_mfal& files);

// --- In order ---

// Goes to the first sample.
[[nodiscard]] bool zmp4fds_start(zmp4fds_ctx& stream);
// Prepares the current sample. False at the end of the track.
[[nodiscard]] bool zmp4fds_sample_offset(zmp4fds_ctx& stream);
// Moves from a prepared sample to the next.
void zmp4fds_sample_next(zmp4fds_ctx& stream);
int zmp4fds_get_frm_mp4(zmp4fds_ctx& stream, const SampleRequest& request);

// --- At random: a sample and its time are set first, then zmp4fds_seek_core finds its bytes ---

// A time beyond the track gives the last sample.
[[nodiscard]] bool zmp4fds_time_to_sample(zmp4fds_ctx& stream, int64_t time);
[[nodiscard]] bool zmp4fds_sample_to_time(zmp4fds_ctx& stream, uint32_t sample);
[[nodiscard]] bool zmp4fds_seek_core(zmp4fds_ctx& stream, uint32_t sample);

// The time of a sample at or after `from`, which is moved up to its entry. The stream stays where it is.
std::optional<int64_t> zmp4fds_stts_gettime(zmp4fds_ctx& stream, uint32_t sample, TimeRunStart& from);

}  // namespace vemo::mp4
