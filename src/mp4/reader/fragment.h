// A movie fragment (ISO/IEC 14496-12, 8.8), as far as it concerns one track.
#pragma once

#include <cstdint>
#include <optional>

#include "common/buffered_file.h"
#include "common/memory.h"
#include "mp4/reader/protection.h"
#include "mp4/reader/track.h"

namespace vemo::mp4 {

// A `trun` box.
struct SampleRun {
  // A duration or a size of 0 stands for the default.
  struct Entry {
    uint32_t duration;
    uint32_t size;
    uint32_t flags;
    uint32_t composition_offset;
  };

  uint32_t count = 0;
  std::optional<int32_t> data_offset;  // from the base; without one the run follows the previous one
  uint32_t first_sample_flags = 0;
  Buffer<Entry> entries;  // empty when no sample has a field of its own
};

struct AuxiliaryType {
  uint32_t type = 0;
  uint32_t parameter = 0;
};

// A `saiz` box.
struct AuxiliarySizes : AuxiliaryType {
  uint8_t default_size = 0;
  uint32_t sample_count = 0;
  Buffer<uint8_t> sizes;  // when there is no default
};

// A `saio` box.
struct AuxiliaryOffsets : AuxiliaryType {
  Buffer<uint64_t> offsets;
};

// A `traf` box.
struct TrackFragment {
  uint64_t base_offset = 0;
  SampleDefaults defaults;
  std::optional<uint64_t> decode_time;
  Vector<SampleRun> runs;
  Buffer<uint8_t> dependencies;  // `sdtp`: a byte per sample
  SampleEncryption encryption;
  AuxiliarySizes auxiliary_sizes;
  AuxiliaryOffsets auxiliary_offsets;
};

struct Fragment {
  uint32_t sequence_number = 0;
  int64_t start = 0;            // of the `moof`
  int64_t end = 0;              // of the `mdat` that follows it
  Vector<TrackFragment> parts;  // at least one
};

// The first fragment from `position` on that has a part of the track. Segment indexes that are met on the way
// are added to the track's.
std::optional<Fragment> find_fragment(BufferedFile& file, int64_t file_size, int64_t position,
                                      zmp4fd_track& track);

// Adds segment indexes from `position` on, until the track's index reaches beyond `time`.
void extend_segment_index(BufferedFile& file, int64_t file_size, int64_t position, zmp4fd_track& track,
                          int64_t time);

}  // namespace vemo::mp4
