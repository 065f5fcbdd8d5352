// What the demuxer knows of one track, and what each stream takes a copy of.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/bytes.h"
#include "common/memory.h"
#include "mp4/codes.h"
#include "mp4/conversions.h"
#include "mp4/reader/fragment_index.h"
#include "mp4/reader/protection.h"
#include "vemo/mp4.h"

namespace vemo::mp4 {

// Where a sample table lies in the file. The entries stay there.
struct SampleTable {
  uint32_t count = 0;
  int64_t position = 0;  // 0 until the box is found
  uint32_t entry_size = 0;
  EntryConverter* convert = nullptr;
};

struct SampleTables {
  SampleTable stsc;
  SampleTable chunk_offsets;
  SampleTable stts;
  SampleTable stsz;
  uint32_t constant_size = 0;  // if not 0, stsz has a count but no entries
  int64_t start = 0;           // of the `stbl` box
  int64_t size = 0;
};

// The DecoderConfigDescriptor of `esds`.
struct zmp4fd_dec_config {
  uint32_t object_type;
  uint32_t stream_type;
  uint32_t up_stream;
  uint32_t buffer_size;
  uint32_t max_bitrate;
  uint32_t average_bitrate;
};

// The fields of the first sample entry that the stream infos report.
struct SampleEntry {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t depth = 0;
  uint16_t channels = 0;
  uint16_t sample_size = 0;
  uint16_t sample_rate = 0;
};

// An H.264 SEI unit, with its start code, that tells how two views share the picture.
using FramePackingUnit = std::array<uint8_t, 14>;

struct SampleDescription {
  uint32_t format = 0;
  uint32_t announced_entries = 0;
  uint32_t read_entries = 0;
  SampleEntry first_entry;
  std::optional<zmp4fd_dec_config> decoder;
  int nal_length_size = 0;  // 0 for formats without NAL units
  std::optional<FramePackingUnit> frame_packing;
  bool is_encrypted = false;
  EncryptionKey default_key;
};

// What `trex`, or `tfhd` over it, gives the samples of fragments.
struct SampleDefaults {
  uint32_t description_index = 0;
  uint32_t duration = 0;
  uint32_t size = 0;
  uint32_t flags = 0;
};

union StreamInfo {
  zmp4fds_aud_info audio;  // the largest
  zmp4fds_vid_info video;
  zmp4fds_txt_info text;
};

// Moves a stream to the sample for a target time, in the stream's direction of search.
using SeekStrategy = bool(zmp4fds_ctx& stream, int64_t target);

// The part of a track that is copied by assignment.
struct TrackFacts {
  int32_t index = 0;
  uint32_t id = 0;
  uint32_t handler = 0;
  std::array<char, 257> handler_name{};
  uint16_t language = 0;
  uint32_t timescale = 0;
  int64_t duration = 0;  // once the demuxer is complete, the file's
  int rotation = 0;
  SampleDescription description;
  SampleTables tables;
  StreamInfo info{};

  bool is_seekable = false;
  SeekStrategy* seek_strategy = nullptr;  // text tracks have none

  bool is_fragmented = false;
  int64_t first_fragment = 0;  // 0 when there is none
  SampleDefaults defaults;
};

struct zmp4fd_track : TrackFacts {
  [[nodiscard]] bool copy_from(const zmp4fd_track& other);

  int32_t kind() const;
  int64_t to_ticks(uint64_t media_time) const { return zmp4f_conv_time(media_time, timescale); }

  Buffer<uint8_t> configuration;
  Buffer<uint32_t> sync_samples;  // counted from 0, ascending
  SegmentIndex segments;
  RandomAccessTable random_access;
};

// ZCMN_STREAM_... or ZMP4FD_STREAM_TEXT.
int32_t kind_of_handler(uint32_t type);

// Writes the configuration, if there is a buffer, and returns its length.
uint32_t zmp4fd_copy_dec_config(const zmp4fd_track& track, uint8_t* buffer);

}  // namespace vemo::mp4
