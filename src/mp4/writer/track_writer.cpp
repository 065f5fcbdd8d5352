#include "mp4/writer/track_writer.h"

#include <algorithm>
#include <array>

#include "common/units.h"

namespace vemo::mp4 {
namespace {

constexpr uint32_t description_index = 1;

template <typename... Numbers>
bool add_entry(zmp4f_mblk& table, Numbers... numbers) {
  const std::array entry = {byte_swap(numbers)...};
  return zmp4f_mblk_elem_add(table, entry.data());
}

uint32_t to_bits(uint64_t bytes, uint64_t seconds) {
  return seconds == 0 ? 0 : static_cast<uint32_t>(std::min<uint64_t>(8 * bytes / seconds, UINT32_MAX));
}

// Puts each NAL unit's length in the place of its start code. An empty unit ends the conversion.
void replace_start_codes(std::span<uint8_t> sample) {
  const std::string_view code = text_of(start_code);
  while (has_text(sample, code)) {
    const std::span<uint8_t> rest = sample.subspan(code.size());
    const size_t length = std::min(text_of(rest).find(code), rest.size());
    if (length == 0) return;
    store_be<uint32_t>(sample.data(), length);
    sample = rest.subspan(length);
  }
}

// A time of 100 ns ticks in units of `timescale` a second, to the nearest unit. A time that was itself
// rounded to 100 ns still lands on the unit it stood for, for any timescale below 10 MHz.
uint64_t in_timescale(uint64_t time, uint32_t timescale) {
  const int64_t halves = rescale(static_cast<int64_t>(std::min<uint64_t>(time, INT64_MAX)),
                                 int64_t{2} * timescale, ticks_per_second);
  return static_cast<uint64_t>(halves / 2 + (halves & 1));
}

}  // namespace

void RateMeter::add(uint32_t size, uint64_t elapsed) {
  total_bytes_ += size;
  window_bytes_ += size;
  largest_sample_ = std::max(largest_sample_, size);
  if (elapsed < window_end_) return;
  largest_window_ = std::max(largest_window_, std::exchange(window_bytes_, 0));
  window_end_ = elapsed + ticks_per_second;
}

Bitrates RateMeter::bitrates(uint64_t whole_seconds) const {
  return {.maximum = to_bits(largest_window_, 1),
          .average = to_bits(total_bytes_, whole_seconds),
          .largest_sample = largest_sample_};
}

bool TrackWriter::open(File& file, const zmp4fms_params& valid_params) {
  file_ = &file;
  return chunk_.allocate(valid_params.chunk_size) && zmp4fm_stsd_info_cpy(params_, valid_params);
}

uint64_t TrackWriter::milliseconds() const {
  constexpr int64_t milliseconds_per_second = 1000;
  const auto duration = static_cast<int64_t>(std::min<uint64_t>(media_duration(), INT64_MAX));
  return static_cast<uint64_t>(rescale(duration, milliseconds_per_second, params_.timescale()));
}

std::optional<uint64_t> TrackWriter::position_of(uint64_t time) const {
  if (empty()) return 0;
  if (time < first_time_ + elapsed_) return std::nullopt;  // it would give a sample a negative duration
  const uint64_t position = in_timescale(time - first_time_, params_.timescale());
  if (position - position_ > UINT32_MAX) return std::nullopt;
  return position;
}

int TrackWriter::put(Bytes sample, uint64_t time, bool is_key) {
  const std::optional<uint64_t> position = position_of(time);
  if (!position) return ZMP4FM_FAILED;
  if (sample.size() > chunk_.size()) return ZMP4FM_TOO_LARGE;
  if (sample.size() > chunk_.size() - chunk_bytes_ && !flush_chunk()) return ZMP4FM_IO_ERROR;
  const bool is_sync_sample = is_key && params_.is_video();
  if (!reserve_element(tables_.time_runs) || !reserve_element(tables_.sample_sizes) ||
      (is_sync_sample && !reserve_element(tables_.sync_samples))) {
    return ZMP4FM_NO_MEMORY;
  }

  const auto size = static_cast<uint32_t>(sample.size());
  add_to_chunk(sample);
  add_time(time, *position);
  meter_.add(size, elapsed_);
  add_entry(tables_.sample_sizes, size);
  if (is_sync_sample) add_entry(tables_.sync_samples, tables_.sample_sizes.count);
  return ZMP4FM_OK;
}

// The last sample lasts as long as the one before it.
bool TrackWriter::finish() {
  return add_entry(tables_.time_runs, run_count_ + 1, run_delta_) && flush_chunk() &&
         zmp4fm_stsd_append(tables_.descriptions, params_,
                            meter_.bitrates(media_duration() / params_.timescale()));
}

void TrackWriter::add_to_chunk(Bytes sample) {
  const std::span<uint8_t> stored = chunk_.span().subspan(chunk_bytes_, sample.size());
  std::copy(sample.begin(), sample.end(), stored.begin());
  if (params_.media_type == ZCMN_MT_H264) replace_start_codes(stored);
  chunk_bytes_ += sample.size();
  ++chunk_samples_;
}

// A sample's time tells how long the one before it lasted.
void TrackWriter::add_time(uint64_t time, uint64_t position) {
  if (empty()) {
    first_time_ = time;
    return;
  }
  elapsed_ = time - first_time_;
  const auto delta = static_cast<uint32_t>(position - std::exchange(position_, position));
  if (run_count_ > 0 && delta != run_delta_)
    add_entry(tables_.time_runs, std::exchange(run_count_, 0), run_delta_);
  run_delta_ = delta;
  ++run_count_;
}

bool TrackWriter::flush_chunk() {
  if (chunk_samples_ == 0) return true;
  const std::optional<int64_t> offset = file_->tell();
  if (!offset || !reserve_element(tables_.chunk_offsets) || !reserve_element(tables_.chunk_runs))
    return false;
  if (!file_->write(chunk_.span().first(chunk_bytes_))) {
    file_->seek(*offset);  // what was written of the chunk must not stay in the media data
    return false;
  }
  add_entry(tables_.chunk_offsets, static_cast<uint64_t>(*offset));
  if (chunk_samples_ != previous_chunk_samples_) {
    add_entry(tables_.chunk_runs, tables_.chunk_offsets.count, chunk_samples_, description_index);
  }
  previous_chunk_samples_ = std::exchange(chunk_samples_, 0);
  chunk_bytes_ = 0;
  return true;
}

}  // namespace vemo::mp4
