#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "aacfile/headers.h"
#include "common/buffered_file.h"
#include "common/seek_index.h"
#include "vemo/aacfile.h"

namespace vemo::aacfile {

using zaacf_fal = BufferedFile;

// Where get_frm reports a block; each may be null.
struct BlockReport {
  uint32_t* length;
  int64_t* start;
  int64_t* end;
};

// Results are those of vemo/aacfile.h.
class Reader {
 public:
  int open(const zcmn_mfal& table, int64_t duration_hint);
  const zaacfd_info& info() const { return info_; }
  int32_t profile() const { return first_frame_.profile; }

  // A null buffer leaves the block unread. A block longer than `buffer` is passed over, and not copied.
  int get_frm(std::span<uint8_t> buffer, BlockReport report) {
    return is_adts() ? read_adts(buffer, report) : read_adif(buffer, report);
  }
  int seek(int64_t target, int64_t* reached) {
    return is_adts() ? seek_adts(target, reached) : seek_adif(target, reached);
  }

 private:
  bool is_adts() const { return info_.stream_type == ZAACFD_ADTS; }
  int zaacfd_get_info(int64_t duration_hint);
  // Finds the first ADTS frame or passes the ADIF header, which settles first_frame_ and the stream type.
  bool zaacfd_seek_frm0();

  // What vouches for an ADTS frame. A gap is more junk than a stream has, taken as the end of its audio.
  enum class Sequel : uint8_t { none, frame, tag, end, gap };
  // Where a search stands: where a frame or tag ended, or anywhere else, such as after junk.
  enum class Place : uint8_t { boundary, anywhere };
  struct Found {
    std::optional<zaacfd_frm_info> frame;
    Sequel sequel;  // when no frame is found, the end of the data or a gap
  };

  // Of the ID3v2 tag at the read position, or 0.
  uint32_t tag_length();
  // What vouches for the frame at the read position, of the stream that `stream` begins.
  Sequel confirm(const zaacfd_frm_info& frame, const zaacfd_frm_info& stream, Place place);
  // What stands right after the frame.
  Sequel next_to(const zaacfd_frm_info& frame);
  // What ends the junk that follows the frame, if the frame is sound.
  Sequel beyond_junk(const zaacfd_frm_info& frame, const zaacfd_frm_info& stream);
  // Moves to the next frame that is vouched for, passing tags and frames too long to be delivered.
  Found find_frame(const zaacfd_frm_info& stream, Place place);
  // As find_frame; a gap sets audio_end_.
  std::optional<zaacfd_frm_info> zaacfd_seek_frm(Place place = Place::boundary);
  int64_t scan_duration(int64_t frame_limit);
  // Adds an entry for the read position, if one has been due since `due_by`.
  void zaacfd_add_idx(int64_t due_by, int64_t time);
  int read_adts(std::span<uint8_t> buffer, BlockReport report);
  int seek_adts(int64_t target, int64_t* reached);

  std::optional<uint32_t> next_adif_length();
  void rewind();
  int read_adif(std::span<uint8_t> buffer, BlockReport report);
  int seek_adif(int64_t target, int64_t* reached);

  zaacf_fal file_;
  zaacfd_info info_{};
  zaacfd_frm_info first_frame_{};
  int64_t file_size_ = 0;          // what lies beyond audio_end_ does not count
  int64_t audio_end_ = INT64_MAX;  // once a search has passed more junk than a stream can hold
  int64_t data_start_ = 0;
  int64_t time_ = 0;                // of the next block
  bool time_is_estimated_ = false;  // and so must not enter the index
  SeekIndex index_;                 // ADTS only
};

}  // namespace vemo::aacfile
