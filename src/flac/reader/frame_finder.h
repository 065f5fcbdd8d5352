#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/buffered_file.h"
#include "flac/format.h"
#include "vemo/file_access.h"

namespace vemo::flac {

struct FramePlace {
  int64_t position = 0;
  int64_t number = 0;
};

struct Frame : FramePlace {
  Bytes bytes;  // in the file's buffer
};

// A frame states no length: it reaches to the next header of the same kind. No stream has a stretch without a
// frame of more than a few of its longest frames; beyond one, the rest of the file is taken as its end, for a
// download that was preallocated and never finished ends in zeros, perhaps gigabytes of them.
class FrameFinder {
 public:
  explicit FrameFinder(BufferedFile& file) : file_(file) {}

  // The frames lie between the file's position and its end. `max_frame_size` is the one stated, or a
  // stand-in; `longest_frame` is what the stream's largest block takes when it is stored verbatim, if that is
  // more. False without memory.
  [[nodiscard]] bool prepare(uint32_t max_frame_size, uint64_t longest_frame);

  // The file's size, or where a stretch without frames that ends the file begins, once a search has met it.
  int64_t data_end() const { return data_end_; }

  // Moves forward to the next frame that starts before `limit`, unless the stop check or the end of the
  // data comes first.
  std::optional<Frame> zflacfd_find_frm(int64_t limit = INT64_MAX);

  // The file's last frame header. The position is kept.
  std::optional<FramePlace> last_frame();

  void set_stop(const zcmn_stop& stop) { stop_ = stop; }
  bool is_stopped() const { return stop_.is_stopped && stop_.is_stopped(stop_.user); }

 private:
  std::optional<size_t> measure(const CodedHeader& header);
  // Gives up behind longest_gap_ bytes without a header, and sets `gap_start` there.
  std::optional<FramePlace> zflacfd_find_prev_frm(int64_t end, int64_t& gap_start);

  BufferedFile& file_;
  int64_t begin_ = 0;
  int64_t file_size_ = 0;
  size_t max_frame_size_ = 0;
  size_t window_ = 0;  // how far the next header is looked for
  int64_t longest_gap_ = 0;
  int64_t data_end_ = 0;
  std::optional<FramePlace> last_frame_;
  bool is_finding_last_ = false;  // while last_frame() probes for the end of the data
  zcmn_stop stop_{};
};

}  // namespace vemo::flac
