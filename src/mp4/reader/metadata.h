// The tags of a file: iTunes items, 3GPP asset boxes, ID3v2 and the maker's own boxes.
#pragma once

#include <cstdint>

#include "common/memory.h"
#include "common/tag_block.h"

namespace vemo::mp4 {

// The contents of `zmta`.
struct MakerTags {
  uint32_t zwtr = 0;
  uint32_t zaut = 0;
  uint64_t zcid = 0;
};

struct Metadata {
  Buffer<uint8_t> user_data;  // the payload of `udta`
  Buffer<uint8_t> meta;       // that of a `meta` outside it, behind its version and flags

  bool has_tags = false;
  TagBlock tags;
  bool has_recording_mark = false;  // `zmrd`
  MakerTags maker_tags;
};

// Parses the two payloads. Damage ends it quietly, with what stood before.
void zmp4fd_get_tags(Metadata& metadata);

}  // namespace vemo::mp4
