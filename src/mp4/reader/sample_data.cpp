/*
 * Copies samples out of the file, replacing the length field before each NAL unit with a start
 * code. take_unit splits the next unit off the rest of the sample and copy_unit writes it and
 * shrinks the output to the room left. The frame readers go through the whole sample even when the
 * output is full, so that the totals are complete, while zmp4fds_sample_key_data stops once its
 * output is filled.
 */
#include "mp4/reader/sample_data.h"

#include <algorithm>
#include <array>

#include "common/handle.h"
#include "mp4/codes.h"
#include "vemo/mp4.h"

namespace vemo::mp4 {
namespace {

// Takes the first unit, without its length field, off the rest of a sample. An overlong unit is cut.
int take_unit(BufferedFile& file, SampleExtent& rest, uint32_t nal_length_size, SampleExtent& unit) {
  // A length field with no byte behind it is malformed too. The field itself may have at most 4
  // bytes, the size of `room`.
  if (rest.size <= nal_length_size) return ZMP4FD_MALFORMED;
  std::array<uint8_t, 4> room;
  const std::span<uint8_t> field = std::span(room).first(nal_length_size);
  if (!read_at(file, rest.offset, field)) return ZMP4FD_IO_ERROR;
  unit.offset = rest.offset + nal_length_size;
  // With 10 bytes left, a 4-byte field that says 50 gives a unit of 6 and leaves nothing.
  unit.size = std::min<uint32_t>(big_endian(field), rest.size - nal_length_size);
  rest = {unit.offset + unit.size, rest.size - nal_length_size - unit.size};
  return ZMP4FD_OK;
}

// Writes a start code and the unit, as far as `output` has room.
bool copy_unit(BufferedFile& file, SampleExtent unit, std::span<uint8_t>& output) {
  const size_t code_size = std::min(start_code.size(), output.size());
  const size_t data_size = std::min<size_t>(unit.size, output.size() - code_size);
  std::copy_n(start_code.begin(), code_size, output.begin());
  const std::span<uint8_t> data = output.subspan(code_size, data_size);
  output = output.subspan(code_size + data_size);
  return read_at(file, unit.offset, data);
}

}  // namespace

void SampleRequest::report_length(uint64_t bytes) const {
  store(length, std::min<uint64_t>(bytes, UINT32_MAX));
}

void SampleRequest::report_times(int64_t start_time, int64_t end_time) const {
  store(start, start_time);
  store(end, end_time);
}

bool read_at(BufferedFile& file, uint64_t offset, std::span<uint8_t> destination) {
  if (destination.empty()) return true;
  // setpos gets a signed offset, so larger values must be refused before the cast.
  return offset <= INT64_MAX && file.setpos(static_cast<int64_t>(offset)) &&
         file.read(destination) == destination.size();
}

int zmp4fd_h264_frm_read(BufferedFile& file, SampleExtent sample, int nal_length_size,
                         std::span<uint8_t> output, NalTotals& totals) {
  return zmp4fd_h264_frm_read_piff(file, sample, nal_length_size, output, {}, totals);
}

int zmp4fd_h264_frm_read_piff(BufferedFile& file, SampleExtent sample, int nal_length_size,
                              std::span<uint8_t> output, std::span<uint8_t> unit_lengths, NalTotals& totals) {
  totals = {};
  while (sample.size > 0) {
    SampleExtent unit;
    if (const int result = take_unit(file, sample, nal_length_size, unit); result != ZMP4FD_OK) return result;
    const uint64_t length = start_code.size() + uint64_t{unit.size};
    // A unit is written whole or not at all, and after the first that does not fit none is
    // written, so the output has no gaps. Units of 10 and 20 bytes with 4-byte start codes and
    // room for 30 give 14 bytes written and a total of 38.
    if (length > output.size()) output = {};
    if (!copy_unit(file, unit, output)) return ZMP4FD_IO_ERROR;
    if (unit_lengths.size() >= sizeof unit.size) {
      store_le(unit_lengths.data(), unit.size);
      unit_lengths = unit_lengths.subspan(sizeof unit.size);
    }
    totals.length += length;
    ++totals.units;
  }
  return ZMP4FD_OK;
}

bool zmp4fds_sample_key_data(BufferedFile& file, SampleExtent sample, int nal_length_size,
                             std::span<uint8_t> head) {
  if (nal_length_size == 0 || head.size() <= start_code.size()) return read_at(file, sample.offset, head);
  // Here the last unit is cut to fill `head` exactly. If the sample runs out first, take_unit
  // fails and so does the call.
  while (!head.empty()) {
    SampleExtent unit;
    if (take_unit(file, sample, nal_length_size, unit) != ZMP4FD_OK || unit.size == 0) return false;
    if (!copy_unit(file, unit, head)) return false;
  }
  return true;
}

}  // namespace vemo::mp4
