#include "mp3file/reader.h"

#include <algorithm>

#include "common/data_end.h"
#include "common/fixed_point.h"
#include "common/id3.h"
#include "common/units.h"

namespace vemo::mp3file {
namespace {

// The search for a frame gives up after this many bytes of junk.
constexpr int max_rejected_positions = 131'074;

// The bits of a header that no stream changes: the sync word, the version and the layer, and the sample rate.
constexpr uint32_t kind_bits = 0xFFFE0000;
constexpr uint32_t sample_rate_bits = 0x0C00;
constexpr uint32_t stream_bits = kind_bits | sample_rate_bits;

bool agree(MpegHeader a, MpegHeader b, uint32_t bits) { return ((a.word ^ b.word) & bits) == 0; }

}  // namespace

int Reader::open(const zcmn_mfal& table, zmp123fd_info& info) {
  if (!index_.create()) return ZMP123FD_NO_MEMORY;
  switch (file_.create(table, {})) {
    case BufferedFile::Opened::empty: return ZMP123FD_END;
    case BufferedFile::Opened::no_memory: return ZMP123FD_NO_MEMORY;
    case BufferedFile::Opened::cannot_open: return ZMP123FD_CANNOT_OPEN;
    case BufferedFile::Opened::ready: break;
  }
  return zmp123fd_get_info(info);
}

int Reader::zmp123fd_get_info(zmp123fd_info& info) {
  audio_.bytes = file_.getsize();
  const std::optional<MpegHeader> header = zmp123fd_seek_frm();
  if (!header) return ZMP123FD_NO_FRAME;
  first_header_ = *header;

  const int bytes_per_second = header->bit_rate() * 1000 / 8;
  audio_.start = file_.getpos();
  audio_.bytes = start_of_zero_tail(audio_.start, audio_.bytes) - audio_.start;
  file_.setpos(audio_.start);
  audio_.duration = rescale(audio_.bytes, ticks_per_second, bytes_per_second);
  const bool is_vbr = parse_vbr_header(file_.peek(BufferedFile::block_size), *header, audio_, index_);
  if (!has_tags_ && zmp123fd_parse_id3v1()) {
    has_tags_ = true;
    audio_.bytes -= id3::v1_size;
  }
  if (index_.empty()) index_.add(0, audio_.start);
  file_.setpos(audio_.start);

  info = {.format_tag = ZMP123FD_FORMAT_TAG,
          .max_frame_bytes = ZMP123FD_MAX_FRAME_BYTES,
          .sample_rate = header->sample_rate(),
          .bits = 16,
          .channels = header->channels(),
          .samples_per_frame = header->samples_per_frame(),
          .seekable = 1,
          .bytes_per_second = bytes_per_second,
          .is_vbr = is_vbr,
          .layer = header->layer(),
          .duration = audio_.duration,
          .tags = has_tags_ ? &tags_ : nullptr,
          .reserved = 0};
  return ZMP123FD_OK;
}

// Within the audio, every stretch of this length holds a frame header, which is not all zeros.
int64_t Reader::start_of_zero_tail(int64_t start, int64_t size) {
  constexpr auto stretch = static_cast<int64_t>(BufferedFile::block_size);
  static_assert(stretch >= 2 * ZMP123FD_MAX_FRAME_BYTES);
  const auto is_zero_at = [&](int64_t position) {
    file_.setpos(position);
    const Bytes bytes = file_.peek(stretch);
    return std::ranges::all_of(bytes, [](uint8_t byte) { return byte == 0; });
  };
  if (size - start <= 2 * stretch || !is_zero_at(size - stretch)) return size;
  const int64_t zeros =
      find_data_end(start, size - stretch, stretch, [&](int64_t position) { return !is_zero_at(position); });
  // The last frame ends within the stretch before the zeros.
  const int64_t data = std::max(start, zeros - stretch);
  file_.setpos(data);
  const Bytes last = file_.peek(static_cast<size_t>(zeros - data));
  const auto found = std::find_if(last.rbegin(), last.rend(), [](uint8_t byte) { return byte != 0; });
  zero_tail_ = data + (last.rend() - found);
  return zero_tail_;
}

bool Reader::zmp123fd_parse_id3v1() {
  const int64_t position = file_.getsize() - int64_t{id3::v1_size};
  return position >= 0 && file_.setpos(position) && id3::parse_v1(file_.peek(id3::v1_size), tags_);
}

std::optional<MpegHeader> Reader::zmp123fd_seek_frm() {
  if (file_.getpos() >= zero_tail_) return std::nullopt;
  for (int rejected = 0; rejected < max_rejected_positions && !file_.at_end();) {
    if (const MpegHeader header{file_.peek4()}; is_frame(header)) {
      just_moved_ = false;
      return header;
    }
    if (has_text(file_.peek(3), "ID3") && id3::parse_v2(file_, tags_)) {
      has_tags_ = true;
    } else {
      file_.skip(1);
      ++rejected;
    }
  }
  return std::nullopt;
}

// Audio data can look like a header, so a frame must be followed by its like, by a tag or by the end. An
// ID3v2 tag counts as well as the other two: files that were joined, or that were tagged at their end, have
// one behind a real frame.
bool Reader::is_frame(MpegHeader header) {
  const size_t length = header.is_well_formed() ? header.frame_bytes() : 0;
  if (length == 0) return false;
  // A decoder keeps to the version and layer of the first frame that it sees, be that a false one.
  if (just_moved_ && !agree(header, first_header_, kind_bits)) return false;

  if (const MpegHeader next{file_.peek4(length)}; next.is_well_formed())
    return agree(header, next, stream_bits);
  const Bytes bytes = file_.peek(length + MpegHeader::size);
  const int64_t frame_end = file_.getpos() + static_cast<int64_t>(length);
  // The zeros that close the last frame are counted with the tail.
  const bool ends_the_audio =
      frame_end == audio_.start + audio_.bytes || (file_.getpos() < zero_tail_ && frame_end > zero_tail_);
  return has_text(bytes, "TAG", length) || has_text(bytes, "APE", length) || has_text(bytes, "ID3", length) ||
         ends_the_audio;
}

int Reader::get_frm(std::span<uint8_t> buffer, Frame& frame) {
  const std::optional<MpegHeader> header = zmp123fd_seek_frm();
  if (!header) return ZMP123FD_END;

  frame = {static_cast<uint32_t>(header->frame_bytes()), time_,
           saturating_add(time_, frame_duration(*header))};
  const bool fits = !buffer.data() || frame.length <= buffer.size();
  if (buffer.data()) {
    if (fits) {
      frame.length = static_cast<uint32_t>(file_.read(buffer.first(frame.length)));
    } else {
      file_.skip(frame.length);
    }
    time_ = frame.end;
  }
  if (frame.start >= index_.next_time() && !time_is_estimated_) index_.add(time_, file_.getpos());
  return fits ? ZMP123FD_OK : ZMP123FD_FRAME_TOO_LONG;
}

std::optional<int64_t> Reader::seek(int64_t target) {
  just_moved_ = true;
  time_is_estimated_ = target > index_.next_time();
  if (time_is_estimated_) {
    file_.setpos(saturating_add(audio_.start, rescale(audio_.bytes, target, audio_.duration)));
    if (!zmp123fd_seek_frm()) return std::nullopt;
    time_ = target;
  } else {
    const SeekIndex::Entry entry = index_.find(target);
    file_.setpos(entry.position);
    time_ = entry.time;
  }
  return time_;
}

}  // namespace vemo::mp3file
