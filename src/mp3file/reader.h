#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/buffered_file.h"
#include "common/mpeg_header.h"
#include "common/seek_index.h"
#include "common/tag_block.h"
#include "mp3file/vbr_header.h"
#include "vemo/mp3file.h"

namespace vemo::mp3file {

struct Frame {
  uint32_t length;
  int64_t start;
  int64_t end;
};

// Results are those of vemo/mp3file.h.
class Reader {
 public:
  int open(const zcmn_mfal& table, zmp123fd_info& info);
  // A null buffer leaves the frame unread. A frame longer than `buffer` is passed over, and not copied.
  int get_frm(std::span<uint8_t> buffer, Frame& frame);
  // The time reached.
  std::optional<int64_t> seek(int64_t target);

 private:
  int zmp123fd_get_info(zmp123fd_info& info);
  // Moves to the next frame, through junk and ID3v2 tags.
  std::optional<MpegHeader> zmp123fd_seek_frm();
  bool is_frame(MpegHeader header);
  bool zmp123fd_parse_id3v1();
  // A file that was preallocated and never finished ends in zeros, perhaps gigabytes of them: its audio
  // ends where they begin. This finds that place in a few dozen reads.
  int64_t start_of_zero_tail(int64_t start, int64_t size);

  BufferedFile file_;
  SeekIndex index_;
  TagBlock tags_;
  AudioExtent audio_;
  MpegHeader first_header_;
  int64_t time_ = 0;               // of the next frame
  int64_t zero_tail_ = INT64_MAX;  // where a tail of zeros begins, after the last frame
  bool has_tags_ = false;
  bool time_is_estimated_ = false;  // and so must not enter the index
  bool just_moved_ = false;         // by a seek, perhaps into the middle of a frame
};

}  // namespace vemo::mp3file
