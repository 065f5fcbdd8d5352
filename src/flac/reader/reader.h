/*
 * Holds the state of one open FLAC file and the calls on it. open() comes before reading or
 * seeking; after that a caller takes next_frame(), uses it and hands it to pass().
 */
#pragma once

#include <cstdint>
#include <optional>

#include "common/buffered_file.h"
#include "flac/reader/frame_finder.h"
#include "flac/reader/metadata.h"
#include "vemo/flac.h"

namespace vemo::flac {

// The int results are ZFLACFD_ codes.
class Reader {
 public:
  int open(const zcmn_mfal& table, int64_t duration_hint);

  const zflacfd_info& info() const { return info_; }
  Bytes stream_header() const { return metadata_.stream_header; }

  // The frame stays the next one until it is passed.
  std::optional<Frame> next_frame() { return frames_.zflacfd_find_frm(); }
  void pass(const Frame& frame) { file_.skip(std::ssize(frame.bytes)); }
  int64_t start_of(int64_t frame_number) const;

  int seek(int64_t target, int64_t& reached);
  void set_stop(const zcmn_stop& stop) { frames_.set_stop(stop); }

 private:
  std::optional<int64_t> find_duration();
  void describe(int64_t duration);
  FramePlace search(int64_t wanted, FramePlace low, FramePlace high);

  BufferedFile file_;
  Metadata metadata_;
  // Works on file_ and from its position, so file_ has to be declared, and thus constructed,
  // before it.
  FrameFinder frames_{file_};
  FramePlace first_frame_;
  zflacfd_info info_{};
};

}  // namespace vemo::flac
