/*
 * Turns `sidx` and `tfra` boxes into tables that map times to file positions. A segment index
 * grows box by box, with each entry starting where the last one ended, so boxes must be added in
 * file order. A random-access table is read from a single box and keeps the times in units of its
 * timescale.
 */
#include "mp4/reader/fragment_index.h"

#include <algorithm>

#include "mp4/conversions.h"

namespace vemo::mp4 {
namespace {

// Clamps instead of casting, so that a huge offset does not turn negative.
int64_t as_position(uint64_t offset) { return static_cast<int64_t>(std::min<uint64_t>(offset, INT64_MAX)); }

bool read_references(const Box& box, SegmentIndex& index) {
  const Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  ByteReader fields(payload);
  index.reference_id = fields.u32be();
  const uint32_t timescale = fields.u32be();
  box.read_versioned(fields);  // earliest_presentation_time
  // Offsets count from the end of the `sidx` box, and each reference begins where the previous one
  // stops.
  int64_t offset = saturating_add(box.end, as_position(box.read_versioned(fields)));
  fields.skip(2);
  for (int count = fields.u16be(); count > 0 && fields.ok(); --count) {
    const uint32_t reference = fields.u32be();
    // The top bit is the reference type and the other 31 are the size: 0x80000064 refers to a
    // further index of 100 bytes. Such a reference moves the offset on but adds no entry.
    zmp4fd_sidx_entry entry{.size = reference & INT32_MAX, .offset = offset, .start_time = index.end_time()};
    entry.duration = zmp4f_conv_time(fields.u32be(), timescale);
    entry.access_word = fields.u32be();
    // A further index is met in its own right; its time must not count twice.
    const bool refers_to_index = reference >> 31;
    if (!refers_to_index && !box.took(index.entries.push_back(entry))) return false;
    offset = saturating_add(offset, entry.size);
  }
  return fields.ok();
}

}  // namespace

// Type 0 is "unknown", which some muxers write with the flag set.
bool zmp4fd_sidx_entry::is_access_point() const {
  const bool starts_with_sap = access_word >> 31;
  // The type is in bits 28 to 30. 0x90000000 gives type 1 and is accepted, while 0x30000000 gives
  // type 3 and is not.
  const uint32_t type = access_word >> 28 & 7;
  return type == 1 || type == 2 || (type == 0 && starts_with_sap);
}

bool SegmentIndex::append(const Box& box) {
  // Searches may pass the same box repeatedly; adding it again would append its durations twice.
  if (box.start < collected_until) return true;
  if (!read_references(box, *this)) {
    *this = {};
    return false;
  }
  collected_until = box.end;
  return true;
}

bool SegmentIndex::copy_from(const SegmentIndex& other) {
  reference_id = other.reference_id;
  collected_until = other.collected_until;
  entries.clear();
  return entries.append(other.entries);
}

bool RandomAccessTable::read(const Box& box, uint32_t track_timescale) {
  const Buffer<uint8_t> payload = zmp4fd_read_box_payload(box);
  ByteReader fields(payload);
  track_id = fields.u32be();
  timescale = track_timescale;
  const uint32_t lengths = fields.u32be();
  // Two bits per number hold its length minus one. Lengths of 0x39 give 4, 3 and 2 bytes, so a
  // version 1 entry takes 16 + 9 = 25.
  const size_t traf_length = (lengths >> 4 & 3) + 1;
  const size_t trun_length = (lengths >> 2 & 3) + 1;
  const size_t sample_length = (lengths & 3) + 1;
  const size_t entry_size = (box.version == 1 ? 16 : 8) + traf_length + trun_length + sample_length;
  const uint32_t count = fields.u32be();
  // The division bounds the allocation by what the payload can hold. On failure, `track_id` and
  // `timescale` have already been replaced.
  if (!fields.ok() || count > fields.remaining() / entry_size || !box.took(entries.allocate(count)))
    return false;
  for (zmp4fd_tfra_entry& entry : entries) {
    entry.time = box.read_versioned(fields);
    entry.moof_offset = as_position(box.read_versioned(fields));
    entry.traf_number = big_endian(fields.bytes(traf_length));
    entry.trun_number = big_endian(fields.bytes(trun_length));
    entry.sample_number = big_endian(fields.bytes(sample_length));
  }
  return true;
}

bool RandomAccessTable::copy_from(const RandomAccessTable& other) {
  track_id = other.track_id;
  timescale = other.timescale;
  return entries.assign(other.entries);
}

}  // namespace vemo::mp4
