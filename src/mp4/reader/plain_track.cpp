/*
 * Walks a track's sample tables to find when each sample plays and where its bytes lie, and copies
 * samples out. Reading in order and seeking share `stream.plain.position`, which counts down the
 * samples left in the current `stts` entry and chunk; at 0 the next one is loaded. In order, a
 * sample is prepared, copied and then passed. A seek sets the sample and its time first and finds
 * the chunk and offset after that, and the next read goes on from there.
 */
#include "mp4/reader/plain_track.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "mp4/reader/stream.h"

namespace vemo::mp4 {
namespace {

// --- Times ---

// Without a further entry the duration stays as it was.
void prepare_duration(zmp4fds_ctx& stream) {
  SamplePosition& at = stream.plain.position;
  TimeRun run{};
  while (at.left_in_time_run == 0 && zmp4fd_tbl_cursor_next(stream.plain.stts, &run, at.next_time_run)) {
    ++at.next_time_run;
    at.left_in_time_run = run.sample_count;
    at.duration = stream.track.to_ticks(run.sample_delta);
  }
  // A duration of 0 is replaced by the track's average. The caller has found the sample to be
  // below `stsz.count`, so the divisor is not 0.
  if (at.duration == 0) at.duration = stream.track.duration / stream.track.tables.stsz.count;
}

// For searches, in which every sample must take some time.
bool read_time_run(zmp4fds_ctx& stream, uint32_t index, TimeRun& run) {
  if (!zmp4fd_tbl_cursor_next(stream.plain.stts, &run, index)) return false;
  run.sample_delta = std::max(run.sample_delta, 1U);
  return true;
}

bool is_last_time_run(const zmp4fds_ctx& stream, const TimeRunStart& start) {
  return start.index + 1 == stream.track.tables.stts.count;
}

void pass_time_run(TimeRunStart& start, const TimeRun& run, int64_t length) {
  start = {start.index + 1, start.sample + run.sample_count, wrap_add(start.time, length)};
}

// Moves `start` up to the entry that holds the sample, and reads that entry.
bool find_time_run(zmp4fds_ctx& stream, uint32_t sample, TimeRunStart& start, TimeRun& run) {
  while (read_time_run(stream, start.index, run)) {
    // The unsigned difference needs `start.sample` to be no later than `sample`, or it wraps. The
    // last entry also takes whatever lies beyond it, so false means that an entry could not be
    // read.
    if (sample - start.sample < run.sample_count || is_last_time_run(stream, start)) return true;
    pass_time_run(start, run, stream.track.to_ticks(uint64_t{run.sample_count} * run.sample_delta));
  }
  return false;
}

int64_t time_in_run(const zmp4fd_track& track, uint32_t sample, const TimeRunStart& start,
                    const TimeRun& run) {
  return wrap_add(start.time, wrap_mul(track.to_ticks(run.sample_delta), sample - start.sample));
}

void enter_time_run(zmp4fds_ctx& stream, uint32_t sample, const TimeRunStart& start, const TimeRun& run) {
  SamplePosition& at = stream.plain.position;
  at.sample = sample;
  at.time = time_in_run(stream.track, sample, start, run);
  at.duration = stream.track.to_ticks(run.sample_delta);
  // The count includes `sample`: the fourth of 10 leaves 7. Beyond the last entry it is 0, and
  // prepare_duration then finds no further entry and keeps this duration.
  at.left_in_time_run = run.sample_count - std::min(sample - start.sample, run.sample_count);
  at.next_time_run = start.index + 1;
}

// --- Chunks ---

// The entry after the last begins behind the last chunk.
bool enter_chunk_run(zmp4fds_ctx& stream, uint32_t index) {
  const SampleTables& tables = stream.track.tables;
  ChunkRun run{};
  ChunkRun next{tables.chunk_offsets.count, 1, 1};
  if (!zmp4fd_tbl_cursor_next(stream.plain.stsc, &run, index)) return false;
  if (index + 1 < tables.stsc.count && !zmp4fd_tbl_cursor_next(stream.plain.stsc, &next, index + 1))
    return false;
  SamplePosition& at = stream.plain.position;
  at.chunk_run_index = index;
  at.chunk_run = run;
  at.next_chunk_run = next;
  return true;
}

bool enter_next_chunk(zmp4fds_ctx& stream) {
  SamplePosition& at = stream.plain.position;
  // The following entry must be in place before its `samples_per_chunk` is taken below.
  if (at.next_chunk == at.next_chunk_run.first_chunk && !enter_chunk_run(stream, at.chunk_run_index + 1))
    return false;
  uint64_t offset = 0;  // a 32-bit entry fills the low half
  if (!zmp4fd_tbl_cursor_next(stream.plain.chunk_offsets, &offset, at.next_chunk)) return false;
  ++at.next_chunk;
  at.extent.offset = offset;
  at.left_in_chunk = at.chunk_run.samples_per_chunk;
  return true;
}

// Makes the chunk of a sample the next one, and tells how many samples precede it there.
std::optional<uint32_t> zmp4fds_sample_to_chunk(zmp4fds_ctx& stream, uint32_t sample) {
  SamplePosition& at = stream.plain.position;
  uint32_t first_chunk = 0;
  // Each entry covers the chunks up to the next entry's first, and `sample` is reduced to its rank
  // within the entry. With 3 samples each in chunks 0 and 1 and 2 each in chunks 2 to 4, sample 9
  // becomes 3 after the first 6, which gives chunk 2 + 3 / 2 = 3 with 1 sample before it.
  for (uint32_t index = 0; enter_chunk_run(stream, index); ++index) {
    const uint32_t end_chunk = at.next_chunk_run.first_chunk;
    // Entries that do not ascend end the search, as the difference below would wrap.
    if (end_chunk <= first_chunk) break;
    const uint32_t per_chunk = at.chunk_run.samples_per_chunk;
    const uint64_t samples = uint64_t{per_chunk} * (end_chunk - first_chunk);
    // An entry with 0 samples per chunk fails this test, so the divisions never see 0.
    if (sample < samples) {
      at.next_chunk = first_chunk + sample / per_chunk;
      return sample % per_chunk;
    }
    sample -= samples;
    first_chunk = end_chunk;
  }
  return std::nullopt;
}

bool read_size(zmp4fds_ctx& stream, uint32_t sample, uint32_t& size) {
  size = stream.track.tables.constant_size;
  return size != 0 || zmp4fd_tbl_cursor_next(stream.plain.stsz, &size, sample);
}

// Moves from the start of a chunk over the `count` samples before `sample`.
bool zmp4fds_skip_in_chunk(zmp4fds_ctx& stream, uint32_t sample, uint32_t count) {
  SamplePosition& at = stream.plain.position;
  at.left_in_chunk -= count;
  if (const uint32_t size = stream.track.tables.constant_size; size != 0) {
    at.extent.offset += uint64_t{size} * count;
    return true;
  }
  for (uint32_t size = 0; count > 0; --count, at.extent.offset += size) {
    // As `count` falls, `sample - count` climbs from the chunk's first sample to the one before
    // `sample`.
    if (!read_size(stream, sample - count, size)) return false;
  }
  return true;
}

int zmp4fds_sample_data(zmp4fds_ctx& stream, const SampleRequest& request) {
  const SamplePosition& at = stream.plain.position;
  const int nal_length_size = stream.track.description.nal_length_size;
  uint64_t length = at.extent.size;
  request.report_length(0);
  if (nal_length_size > 0) {
    NalTotals totals;
    const int result = zmp4fd_h264_frm_read(stream.file, at.extent, nal_length_size, request.room(), totals);
    if (result != ZMP4FD_OK) return result;
    length = totals.length;
  } else if (length <= request.room().size()) {
    if (!read_at(stream.file, at.extent.offset, request.room().first(at.extent.size))) return ZMP4FD_FAILED;
  }
  request.report_length(length);
  request.report_times(at.time, wrap_add(at.time, at.duration));
  // A query for a sample without length fields succeeds whatever its size. For NAL units a query
  // may pass a non-zero size to be tested, and gets ZMP4FD_TOO_SMALL if the converted sample is
  // longer.
  const bool size_is_a_limit = !request.is_query() || (nal_length_size > 0 && request.size > 0);
  return size_is_a_limit && length > request.size ? ZMP4FD_TOO_SMALL : ZMP4FD_OK;
}

}  // namespace

bool open_table_cursors(zmp4fds_ctx& stream, const zcmn_mfal& files) {
  const SampleTables& tables = stream.track.tables;
  PlainState& plain = stream.plain;
  return zmp4fd_tbl_cursor_init(plain.chunk_offsets, files, tables.chunk_offsets) &&
         zmp4fd_tbl_cursor_init(plain.stsc, files, tables.stsc) &&
         zmp4fd_tbl_cursor_init(plain.stts, files, tables.stts) &&
         (tables.constant_size != 0 || zmp4fd_tbl_cursor_init(plain.stsz, files, tables.stsz));
}

bool zmp4fds_start(zmp4fds_ctx& stream) {
  if (!enter_chunk_run(stream, 0)) return false;
  SamplePosition& at = stream.plain.position;
  // The counts of samples left return to 0, so the first preparation loads the first `stts` entry
  // and chunk. Only the chunk entries just read are kept.
  at = {.extent = {}, .chunk_run = at.chunk_run, .next_chunk_run = at.next_chunk_run};
  return true;
}

bool zmp4fds_sample_offset(zmp4fds_ctx& stream) {
  SamplePosition& at = stream.plain.position;
  if (at.sample >= stream.track.tables.stsz.count) return false;
  prepare_duration(stream);
  while (at.left_in_chunk == 0) {
    if (!enter_next_chunk(stream)) return false;
  }
  at.is_prepared = read_size(stream, at.sample, at.extent.size);
  return at.is_prepared;
}

void zmp4fds_sample_next(zmp4fds_ctx& stream) {
  SamplePosition& at = stream.plain.position;
  ++at.sample;
  at.extent.offset += at.extent.size;
  at.is_prepared = false;
  at.time = wrap_add(at.time, at.duration);
  // Behind the last `stts` entry this count is already 0, while a prepared sample has at least
  // itself left in its chunk.
  if (at.left_in_time_run > 0) --at.left_in_time_run;
  --at.left_in_chunk;
}

namespace {

// A table that cannot be read must not pass for the end of the track.
bool has_failed_to_read(const PlainState& plain) {
  return plain.stsc.has_failed_to_read || plain.chunk_offsets.has_failed_to_read ||
         plain.stts.has_failed_to_read || plain.stsz.has_failed_to_read;
}

}  // namespace

int zmp4fds_get_frm_mp4(zmp4fds_ctx& stream, const SampleRequest& request) {
  if (!stream.plain.position.is_prepared && !zmp4fds_sample_offset(stream))
    return has_failed_to_read(stream.plain) ? ZMP4FD_IO_ERROR : ZMP4FD_END;
  const int result = zmp4fds_sample_data(stream, request);
  // A buffer that is too small still uses up the sample, so its length has to be queried
  // beforehand. A query or a failed read stays on the sample.
  if (!request.is_query() && (result == ZMP4FD_OK || result == ZMP4FD_TOO_SMALL)) zmp4fds_sample_next(stream);
  return result;
}

bool zmp4fds_time_to_sample(zmp4fds_ctx& stream, int64_t time) {
  const uint32_t last_sample = stream.track.tables.stsz.count - 1;
  TimeRun run{};
  for (TimeRunStart start; read_time_run(stream, start.index, run);) {
    const int64_t duration = stream.track.to_ticks(run.sample_delta);
    // With 10 samples of 100 ticks from time 0 and then 10 of 50, time 1250 gives 12 steps in the
    // first entry, which is passed, and 5 in the second: sample 15. A converted duration of 0 is
    // not divided by.
    const auto steps = static_cast<uint64_t>(time - start.time) / std::max<int64_t>(duration, 1);
    // `stts` may cover more samples than the track has, or fewer. Either way the search stops here
    // and is held to the last sample.
    const bool holds_last_sample =
        last_sample - start.sample < run.sample_count || is_last_time_run(stream, start);
    if (steps < run.sample_count || holds_last_sample) {
      enter_time_run(stream, std::min<uint64_t>(start.sample + steps, last_sample), start, run);
      return true;
    }
    pass_time_run(start, run, duration * run.sample_count);  // no further than `time`
  }
  return false;
}

bool zmp4fds_sample_to_time(zmp4fds_ctx& stream, uint32_t sample) {
  TimeRunStart start;
  TimeRun run{};
  if (!find_time_run(stream, sample, start, run)) return false;
  enter_time_run(stream, sample, start, run);
  return true;
}

bool zmp4fds_seek_core(zmp4fds_ctx& stream, uint32_t sample) {
  stream.plain.position.is_prepared = false;
  if (sample >= stream.track.tables.stsz.count) return false;
  // The order matters: first the chunk is chosen, then its offset and count are loaded, then the
  // preceding samples are taken off both.
  const std::optional<uint32_t> preceding = zmp4fds_sample_to_chunk(stream, sample);
  return preceding && enter_next_chunk(stream) && zmp4fds_skip_in_chunk(stream, sample, *preceding) &&
         read_size(stream, sample, stream.plain.position.extent.size);
}

std::optional<int64_t> zmp4fds_stts_gettime(zmp4fds_ctx& stream, uint32_t sample, TimeRunStart& from) {
  TimeRun run{};
  if (!find_time_run(stream, sample, from, run)) return std::nullopt;
  return time_in_run(stream.track, sample, from, run);
}

}  // namespace vemo::mp4
