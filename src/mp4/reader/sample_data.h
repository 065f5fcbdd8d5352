// Copying a sample out of the file.
#pragma once

#include <cstdint>
#include <span>

#include "common/buffered_file.h"

namespace vemo::mp4 {

struct SampleExtent {
  uint64_t offset = 0;
  uint32_t size = 0;
};

// The arguments of zmp4fds_get_frm.
struct SampleRequest {
  bool is_query() const { return buffer == nullptr; }
  std::span<uint8_t> room() const { return {buffer, is_query() ? 0 : size}; }
  void report_length(uint64_t bytes) const;
  void report_times(int64_t start_time, int64_t end_time) const;

  uint8_t* buffer;
  uint32_t size;
  uint32_t* length;
  int64_t* start;
  int64_t* end;
};

// Fills `destination` with the bytes at `offset`.
[[nodiscard]] bool read_at(BufferedFile& file, uint64_t offset, std::span<uint8_t> destination);

struct NalTotals {
  uint64_t length = 0;  // with start codes
  uint32_t units = 0;
};

// Turns a sample's length fields into start codes. It writes the units that `output` has room for and counts
// them all, so an empty output measures the sample. Returns a ZMP4FD_ code.
int zmp4fd_h264_frm_read(BufferedFile& file, SampleExtent sample, int nal_length_size,
                         std::span<uint8_t> output, NalTotals& totals);
// The same, with each unit's length as a 32-bit word in `unit_lengths`, as far as that has room.
int zmp4fd_h264_frm_read_piff(BufferedFile& file, SampleExtent sample, int nal_length_size,
                              std::span<uint8_t> output, std::span<uint8_t> unit_lengths, NalTotals& totals);

// Fills `head`, which is no longer than the sample, with its first bytes as zmp4fds_get_frm would give them.
[[nodiscard]] bool zmp4fds_sample_key_data(BufferedFile& file, SampleExtent sample, int nal_length_size,
                                           std::span<uint8_t> head);

}  // namespace vemo::mp4
