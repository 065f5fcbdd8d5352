#include "aacfile/reader.h"

#include <algorithm>

#include "aacfile/block_sizer.h"
#include "common/fixed_point.h"
#include "common/handle.h"
#include "common/id3_header.h"
#include "common/units.h"
#include "vemo/aac.h"

namespace vemo::aacfile {
namespace {

// Enough of what follows a frame to tell a header or a tag.
constexpr size_t sequel_size = 3;
// It also holds the longest ADIF header.
constexpr size_t look_ahead = longest_adts_frame + sequel_size;
constexpr int64_t frames_before_extrapolating = 10'000;
// No stream has more junk than this between two of its frames, or before its first one. Beyond it, the rest
// of the file is taken as its end: a download that was never finished ends in zeros, perhaps gigabytes of
// them.
constexpr int64_t longest_gap = 8 * int64_t{longest_adts_frame};

}  // namespace

int Reader::open(const zcmn_mfal& table, int64_t duration_hint) {
  switch (file_.create(table, {.window = look_ahead, .can_stand_at_end = true})) {
    case BufferedFile::Opened::empty: return ZAACFD_INVALID;
    case BufferedFile::Opened::no_memory: return ZAACFD_NO_MEMORY;
    case BufferedFile::Opened::cannot_open: return ZAACFD_CANNOT_OPEN;
    case BufferedFile::Opened::ready: break;
  }
  return zaacfd_get_info(duration_hint);
}

int Reader::zaacfd_get_info(int64_t duration_hint) {
  file_size_ = file_.getsize();
  if (!zaacfd_seek_frm0()) return ZAACFD_INVALID;
  data_start_ = file_.getpos();
  info_.format_tag = ZAACFD_FORMAT_TAG;
  info_.max_frame_bytes = ZAACFD_MAX_FRAME_BYTES;
  info_.sample_rate = first_frame_.sample_rate;
  info_.bits = 16;
  info_.channels = first_frame_.channels;
  info_.seekable = 1;
  info_.is_vbr = first_frame_.is_vbr;
  info_.duration = duration_hint;

  if (!is_adts()) {
    info_.bytes_per_second = first_frame_.bit_rate / 8;
    if (info_.bytes_per_second > 0) {
      info_.duration = rescale(file_size_ - data_start_, ticks_per_second, info_.bytes_per_second);
    }
    return ZAACFD_OK;
  }

  if (!index_.create()) return ZAACFD_NO_MEMORY;
  zaacfd_add_idx(0, 0);
  if (duration_hint == ZAACFD_SCAN_ALL || duration_hint == ZAACFD_SCAN_START) {
    const bool extrapolates = duration_hint == ZAACFD_SCAN_START && first_frame_.is_vbr;
    info_.duration = scan_duration(extrapolates ? frames_before_extrapolating : INT64_MAX);
  }
  file_size_ = std::min(file_size_, audio_end_);
  info_.bytes_per_second = saturate<int32_t>(rescale(file_size_, ticks_per_second, info_.duration));
  rewind();
  return ZAACFD_OK;
}

// A tag is passed whole: a picture in it could hold what looks like a frame.
uint32_t Reader::tag_length() {
  const Bytes header = file_.peek(id3::header_size);
  return id3::is_header(header) ? id3::tag_length(header) : 0;
}

bool Reader::zaacfd_seek_frm0() {
  for (int64_t junk = 0; junk <= longest_gap; ++junk) {
    while (const uint32_t length = tag_length()) {
      if (!file_.skip(length)) return false;
    }
    const std::optional<zaacfd_frm_info> frame = zaacfd_parse_adts(file_.peek(adts_header_size));
    const Place place = junk == 0 ? Place::boundary : Place::anywhere;
    const Sequel sequel = frame ? confirm(*frame, *frame, place) : Sequel::none;
    // The stream must go on: one frame before the end proves nothing.
    if (sequel == Sequel::frame || sequel == Sequel::tag) {
      first_frame_ = *frame;
      info_.stream_type = ZAACFD_ADTS;
      return true;
    }
    if (has_text(file_.peek(4), "ADIF")) {
      const std::optional<zaacfd_frm_info> stream = parse_adif(file_.peek(look_ahead));
      if (!stream) return false;
      first_frame_ = *stream;
      info_.stream_type = ZAACFD_ADIF;
      file_.skip(stream->header_size);
      return true;
    }
    if (!file_.skip(1)) return false;
  }
  return false;
}

void Reader::rewind() {
  file_.setpos(data_start_);
  time_ = 0;
}

// --- ADTS ---

// Another frame, a tag or the end of the file vouches for a frame. Where a frame or tag ended, a frame of the
// stream is also vouched for by what follows junk after it, as where a splice or a damaged sector lies
// between two frames. Elsewhere, as in junk or inside a frame, only a frame of the stream counts: a sync word
// there has any other header as often.
Reader::Sequel Reader::confirm(const zaacfd_frm_info& frame, const zaacfd_frm_info& stream, Place place) {
  if (place == Place::anywhere) return agree(frame, stream) ? next_to(frame) : Sequel::none;
  const Sequel sequel = next_to(frame);
  return sequel == Sequel::none && agree(frame, stream) ? beyond_junk(frame, stream) : sequel;
}

Reader::Sequel Reader::next_to(const zaacfd_frm_info& frame) {
  const Bytes bytes = file_.peek(frame.length + sequel_size);
  if (has_adts_sync(bytes, frame.length)) return Sequel::frame;
  if (has_text(bytes, "ID3", frame.length)) return Sequel::tag;
  const bool ends = bytes.size() == frame.length || has_text(bytes, "TAG", frame.length) ||
                    has_text(bytes, "APE", frame.length);
  return ends ? Sequel::end : Sequel::none;
}

// The frame must be whole and deliverable, and reach no further than the junk: the next frame that is vouched
// for, sought from inside it as after any junk, must not start before its end. A frame cut short by a splice
// would swallow the start of the next one. The reader stays on the frame.
Reader::Sequel Reader::beyond_junk(const zaacfd_frm_info& frame, const zaacfd_frm_info& stream) {
  const bool is_deliverable =
      frame.length > frame.header_size && frame.length - frame.header_size < ZAACFD_MAX_FRAME_BYTES;
  if (!is_deliverable || file_.peek(frame.length).size() < frame.length) return Sequel::none;
  const int64_t position = file_.getpos();
  const Found after = file_.skip(1) ? find_frame(stream, Place::anywhere) : Found{};
  const bool is_cut = after.frame && file_.getpos() < position + frame.length;
  file_.setpos(position);
  if (is_cut) return Sequel::none;
  return after.frame ? Sequel::frame : after.sequel;
}

// Tags are passed whole, and so are frames too long to be delivered; neither counts as junk.
Reader::Found Reader::find_frame(const zaacfd_frm_info& stream, Place place) {
  int64_t junk = 0;
  for (uint32_t distance = 0; file_.skip(distance);) {
    distance = 1;
    const std::optional<zaacfd_frm_info> frame = zaacfd_parse_adts(file_.peek(adts_header_size));
    if (frame) {
      const Sequel sequel = confirm(*frame, stream, junk == 0 ? place : Place::anywhere);
      if (sequel == Sequel::frame && frame->length > ZAACFD_MAX_FRAME_BYTES) {
        distance = frame->length;
      } else if (sequel != Sequel::none) {
        return {frame, sequel};
      }
    } else {
      distance = std::max(distance, tag_length());
    }
    if (distance == 1 && ++junk > longest_gap) return {std::nullopt, Sequel::gap};
  }
  return {std::nullopt, Sequel::end};
}

// The end of the file vouches for a frame before it, and so does a gap, which is then taken as that end.
std::optional<zaacfd_frm_info> Reader::zaacfd_seek_frm(Place place) {
  const int64_t start = file_.getpos();
  if (start >= audio_end_) return std::nullopt;
  const Found found = find_frame(first_frame_, place);
  if (found.sequel == Sequel::gap) audio_end_ = found.frame ? file_.getpos() + found.frame->length : start;
  return found.frame;
}

// At a constant rate an estimate finds any time, so only a variable rate is indexed.
int64_t Reader::scan_duration(int64_t frame_limit) {
  int64_t duration = 0;
  int64_t bytes = 0;
  for (int64_t count = 0; const std::optional<zaacfd_frm_info> frame = zaacfd_seek_frm(); ++count) {
    if (count == frame_limit) {
      return truncate_to<int64_t>(static_cast<double>(file_size_) * static_cast<double>(duration) /
                                  static_cast<double>(bytes));
    }
    if (first_frame_.is_vbr) zaacfd_add_idx(duration, duration);
    duration += frame->duration;
    bytes += frame->length;
    file_.skip(frame->length);
  }
  return duration;
}

void Reader::zaacfd_add_idx(int64_t due_by, int64_t time) {
  if (due_by >= index_.next_time() && !time_is_estimated_) index_.add(time, file_.getpos());
}

int Reader::read_adts(std::span<uint8_t> buffer, BlockReport report) {
  const std::optional<zaacfd_frm_info> frame = zaacfd_seek_frm();
  if (!frame) return ZAACFD_END;
  const bool has_buffer = buffer.data() != nullptr;
  const int64_t start = time_;
  const int64_t end = saturating_add(start, frame->duration);
  const uint32_t length = frame->length - (has_buffer ? frame->header_size : adts_header_size);
  const bool fits = length < ZAACFD_MAX_FRAME_BYTES && (!has_buffer || length <= buffer.size());
  if (has_buffer) {
    file_.skip(fits ? frame->header_size : frame->length);
    if (fits) file_.read(buffer.first(length));
    time_ = end;
  }
  store(report.length, length);
  store(report.start, start);
  store(report.end, end);
  zaacfd_add_idx(start, time_);
  return fits ? ZAACFD_OK : ZAACFD_INVALID;
}

int Reader::seek_adts(int64_t target, int64_t* reached) {
  if (target > index_.next_time()) {
    time_is_estimated_ = true;
    file_.setpos(saturating_add(data_start_, rescale(file_size_, target, info_.duration)));
    if (!zaacfd_seek_frm(Place::anywhere)) return ZAACFD_END;
    time_ = target;
  } else {
    time_is_estimated_ = false;
    const SeekIndex::Entry entry = index_.find(target);
    file_.setpos(entry.position);
    time_ = entry.time;
    while (const std::optional<zaacfd_frm_info> frame = zaacfd_seek_frm()) {
      if (time_ + frame->duration >= target) break;
      file_.skip(frame->length);
      time_ += frame->duration;
    }
  }
  store(reached, time_);
  return ZAACFD_OK;
}

// --- ADIF ---

std::optional<uint32_t> Reader::next_adif_length() {
  const Bytes bytes = file_.peek(ZAACFD_MAX_FRAME_BYTES);
  const zcmn_bs_buf input = {const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), 0, 0};
  uint32_t length = 0;
  if (zaacfd_zaacd_pre(info_.sample_rate, &input, &length) != ZAAC_OK) return std::nullopt;
  return length;
}

int Reader::read_adif(std::span<uint8_t> buffer, BlockReport report) {
  const std::optional<uint32_t> length = next_adif_length();
  if (!length) return ZAACFD_END;
  store(report.length, *length);
  if (!buffer.data()) return ZAACFD_OK;
  const bool fits = *length <= buffer.size();
  if (fits) {
    file_.read(buffer.first(*length));
  } else {
    file_.skip(*length);
  }
  store(report.start, time_);
  time_ += first_frame_.duration;
  store(report.end, time_);
  return fits ? ZAACFD_OK : ZAACFD_INVALID;
}

int Reader::seek_adif(int64_t target, int64_t* reached) {
  if (time_ >= target) rewind();
  while (time_ < target) {
    if (file_.at_end()) return ZAACFD_END;
    const std::optional<uint32_t> length = next_adif_length();
    if (!length) {
      rewind();
      store(reached, time_);
      return ZAACFD_FAILED;
    }
    time_ += first_frame_.duration;
    if (!file_.skip(*length)) return ZAACFD_END;
  }
  store(reached, time_);
  return ZAACFD_OK;
}

}  // namespace vemo::aacfile
