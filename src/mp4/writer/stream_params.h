// The formats that the writer knows, and what a track of each must be given.
#pragma once

#include <cstdint>

#include "common/memory.h"
#include "mp4/codes.h"
#include "vemo/mp4_writer.h"

namespace vemo::mp4 {

struct SampleFormat {
  zcmn_mt media_type;
  Code entry;
  Code configuration_box;
  uint32_t handler;
};

// Null for a media type that the writer does not know.
const SampleFormat* zmp4fm_stsd_mtype(zcmn_mt media_type);

bool are_valid(const zmp4fms_params& params);

// Valid parameters whose pointers reach into their own storage. Parameter sets have no start codes.
struct StreamParams : zmp4fms_params {
  StreamParams() : zmp4fms_params() {}

  bool is_video() const { return format->handler == handler::video; }
  uint32_t timescale() const;

  const SampleFormat* format = nullptr;
  Buffer<uint8_t> storage;
};

[[nodiscard]] bool zmp4fm_stsd_info_cpy(StreamParams& copy, const zmp4fms_params& valid_params);

}  // namespace vemo::mp4
