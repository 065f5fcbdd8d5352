#include "flac/reader/frame_finder.h"

#include <algorithm>

#include "common/data_end.h"
#include "vemo/flac.h"

namespace vemo::flac {
namespace {

// Headers are looked for in steps of this size, each with room to check one that starts on its last byte.
constexpr size_t search_step = BufferedFile::block_size;
constexpr size_t search_window = search_step + CodedHeader::max_size;

// A frame that exceeds the stated maximum by less than this is still found, and reported as too long.
constexpr size_t window_margin = 2 * BufferedFile::block_size;

// How many of the longest frames a stretch without any may span before it is taken as the end of the data.
constexpr int64_t frames_per_gap = 4;

// Headers of another kind within one frame. Chance makes at most one; the limit keeps a file full of them
// from being scanned once for each.
constexpr int max_strangers = 8;

// Its type, with the zero bit above it, then the wasted-bits flag.
bool is_subframe_header(uint8_t byte) { return SubframeType::has_kind(byte >> 1); }

// `bytes` starts with a sync.
std::optional<CodedHeader> zflacfd_parse_fh(Bytes bytes) {
  CodedHeader header;
  if (parse_coded_header(bytes, CodedNumber::sample, header) != ZFLACD_OK) return std::nullopt;
  if (header.size < bytes.size() && !is_subframe_header(bytes[header.size])) return std::nullopt;
  return header;
}

struct FoundHeader {
  size_t offset;
  CodedHeader header;
};

// The first one that starts from `from` on and before `to`.
std::optional<FoundHeader> find_header(Bytes bytes, size_t from, size_t to) {
  const Bytes syncs = bytes.first(std::min(bytes.size(), to + FrameCodes::size - 1));
  for (auto offset = find_sync(syncs, from); offset; offset = find_sync(syncs, *offset + 1)) {
    if (const auto header = zflacfd_parse_fh(bytes.subspan(*offset))) return FoundHeader{*offset, *header};
  }
  return std::nullopt;
}

bool is_same_kind(FrameCodes a, FrameCodes b) {
  const auto tabled_rate = [](FrameCodes codes) {
    return codes.rate_code() < FrameCodes::first_explicit_rate ? codes.rate_code() : 0;
  };
  return tabled_rate(a) == tabled_rate(b) && a.channels() == b.channels() && a.bits_code() == b.bits_code();
}

}  // namespace

bool FrameFinder::prepare(uint32_t max_frame_size, uint64_t longest_frame) {
  begin_ = file_.getpos();
  file_size_ = file_.getsize();
  max_frame_size_ = max_frame_size;
  window_ = static_cast<size_t>(std::clamp<int64_t>(file_size_, 0, max_frame_size)) + window_margin;
  const auto longest = static_cast<int64_t>(std::max<uint64_t>(longest_frame, max_frame_size));
  longest_gap_ = frames_per_gap * (longest + int64_t{window_margin});
  data_end_ = file_size_;
  return file_.widen(window_);
}

std::optional<Frame> FrameFinder::zflacfd_find_frm(int64_t limit) {
  const int64_t start = file_.getpos();
  limit = std::min(limit, data_end_);
  while (file_.getpos() < limit && !file_.at_end() && !is_stopped()) {
    if (file_.getpos() - start > longest_gap_) {
      data_end_ = start;
      break;
    }
    const std::optional<FoundHeader> found = find_header(file_.peek(search_window), 0, search_step);
    file_.skip(found ? found->offset : search_step);
    if (!found || file_.getpos() >= limit) continue;
    if (const std::optional<size_t> length = measure(found->header)) {
      return Frame{{file_.getpos(), static_cast<int64_t>(found->header.number)}, file_.peek(*length)};
    }
    file_.skip(1);
  }
  return std::nullopt;
}

// The length of the frame on whose header the file stands; nothing when that only looks like a header.
std::optional<size_t> FrameFinder::measure(const CodedHeader& header) {
  const Bytes bytes = file_.peek(window_);
  int strangers = 0;
  for (size_t from = FrameCodes::size; const auto next = find_header(bytes, from, bytes.size());) {
    if (is_same_kind(next->header.codes, header.codes)) return next->offset;
    if (++strangers > max_strangers) return std::nullopt;
    from = next->offset + 1;
  }
  // The last frame may be followed by a tag, which the decoder ignores.
  const int64_t position = file_.getpos();
  const size_t length = std::min(bytes.size(), max_frame_size_);
  // A probe for the end of the data asks only whether a frame lies near, and must not ask for the last one.
  if (position + std::ssize(bytes) == file_size_ || is_finding_last_) return length;
  const std::optional<FramePlace> last = last_frame();
  return last && last->position == position ? std::optional(length) : std::nullopt;
}

std::optional<FramePlace> FrameFinder::last_frame() {
  if (last_frame_) return last_frame_;
  const int64_t position = file_.getpos();
  const auto has_frame_near = [&](int64_t probe) {
    return file_.setpos(probe) && zflacfd_find_frm(probe + longest_gap_).has_value();
  };
  // Only a stretch that ends the data is looked behind, and each such look ends earlier.
  for (int64_t end = data_end_, gap_start = 0;; end = data_end_) {
    last_frame_ = zflacfd_find_prev_frm(end, gap_start);
    if (last_frame_ || gap_start <= begin_ || is_stopped()) break;
    is_finding_last_ = true;
    const int64_t end_found = find_data_end(begin_, gap_start, longest_gap_, has_frame_near);
    is_finding_last_ = false;
    // A stopped search found nothing, which says nothing of where the data ends.
    if (is_stopped()) break;
    data_end_ = end_found;
  }
  file_.setpos(position);
  return last_frame_;
}

// The last header that starts before `end`.
std::optional<FramePlace> FrameFinder::zflacfd_find_prev_frm(int64_t end, int64_t& gap_start) {
  std::optional<FramePlace> last;
  gap_start = begin_;
  for (const int64_t search_end = end; !last && end > begin_ && !is_stopped();) {
    if (search_end - end > longest_gap_) {
      gap_start = end;
      break;
    }
    const int64_t start = std::max(begin_, end - int64_t{search_step});
    if (!file_.setpos(start)) break;
    const Bytes bytes = file_.peek(search_window);
    for (size_t from = 0; const auto found = find_header(bytes, from, end - start);) {
      last = {start + static_cast<int64_t>(found->offset), static_cast<int64_t>(found->header.number)};
      from = found->offset + 1;
    }
    end = start;
  }
  return last;
}

}  // namespace vemo::flac
