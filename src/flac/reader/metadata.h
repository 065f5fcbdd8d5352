#pragma once

#include <array>
#include <cstdint>

#include "common/buffered_file.h"
#include "common/flac_stream_info.h"
#include "common/tag_block.h"
#include "vemo/flac.h"

namespace vemo::flac {

struct Metadata {
  FlacStreamInfo stream;  // its rate is 0 until a STREAMINFO block has been accepted
  std::array<uint8_t, ZFLAC_STREAM_HEADER_SIZE> stream_header{};
  TagBlock tags;
  bool has_tags = false;
};

// Moves behind the stream marker, which may follow an ID3v2 tag. Both return ZFLACFD_ codes.
int zflacfd_check_flac(BufferedFile& file);

// Walks the blocks behind the marker. Once STREAMINFO is accepted, a bad block only ends the walk.
int zflacfd_parse_meta(BufferedFile& file, Metadata& metadata);

}  // namespace vemo::flac
