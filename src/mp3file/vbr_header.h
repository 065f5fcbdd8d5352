// The frame without audio in which an encoder describes the whole stream.
#pragma once

#include <cstdint>

#include "common/bytes.h"
#include "common/mpeg_header.h"
#include "common/seek_index.h"
#include "common/units.h"

namespace vemo::mp3file {

// Where the audio frames lie in the file, and how long they play.
struct AudioExtent {
  int64_t start = 0;
  int64_t bytes = 0;
  int64_t duration = 0;
};

inline int64_t frame_duration(MpegHeader header) {
  return header.samples_per_frame() * ticks_per_second / header.sample_rate();
}

// `bytes` start with the first frame of `audio`. If that is a Xing, Info or VBRI frame, it is taken out of
// `audio`, which gets its figures, and the table of contents of a Xing or VBRI frame goes into `index`.
// Returns whether it declares a variable bit rate.
bool parse_vbr_header(Bytes bytes, MpegHeader header, AudioExtent& audio, SeekIndex& index);

}  // namespace vemo::mp3file
