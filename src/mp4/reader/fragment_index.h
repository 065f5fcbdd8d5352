// The two tables by which a fragment is found from a time.
#pragma once

#include <cstdint>

#include "common/fixed_point.h"
#include "common/memory.h"
#include "mp4/reader/box_walk.h"

namespace vemo::mp4 {

struct zmp4fd_sidx_entry {
  // Whether decoding can begin with the subsegment.
  bool is_access_point() const;
  int64_t end_time() const { return saturating_add(start_time, duration); }

  uint32_t access_word = 0;  // starts_with_SAP, SAP_type and SAP_delta_time
  uint32_t size = 0;
  int64_t duration = 0;
  int64_t offset = 0;
  int64_t start_time = 0;  // the first entry starts at 0
};

// The references of all `sidx` boxes of one track (ISO/IEC 14496-12, 8.16.3).
struct SegmentIndex {
  // Adds the references of a box, unless it has been added before. A damaged box empties the index.
  [[nodiscard]] bool append(const Box& box);
  [[nodiscard]] bool copy_from(const SegmentIndex& other);
  int64_t end_time() const { return entries.empty() ? 0 : entries.back().end_time(); }

  uint32_t reference_id = 0;
  int64_t collected_until = 0;  // the end of the last box added
  Vector<zmp4fd_sidx_entry> entries;
};

struct zmp4fd_tfra_entry {
  uint64_t time;  // in the table's timescale
  int64_t moof_offset;
  uint32_t traf_number;  // the three count from 1
  uint32_t trun_number;
  uint32_t sample_number;
};

// A `tfra` box (8.8.10).
struct RandomAccessTable {
  [[nodiscard]] bool read(const Box& box, uint32_t track_timescale);
  [[nodiscard]] bool copy_from(const RandomAccessTable& other);

  // Of the track that the box names, which need not be the track that uses the table.
  uint32_t track_id = 0;
  uint32_t timescale = 0;
  Buffer<zmp4fd_tfra_entry> entries;
};

}  // namespace vemo::mp4
