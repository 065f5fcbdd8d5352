#include "ogg/reader/pages.h"

#include <algorithm>
#include <numeric>

#include "common/bytes.h"
#include "common/data_end.h"
#include "common/fixed_point.h"

namespace vemo::ogg {
namespace {

constexpr std::string_view capture_pattern = "OggS";
constexpr size_t header_size = page_header_size;
constexpr size_t version_offset = 4;
constexpr size_t granule_offset = 6;
constexpr size_t serial_offset = 14;
constexpr size_t checksum_offset = 22;
constexpr size_t segment_count_offset = 26;
constexpr uint8_t continued_flag = 1;
constexpr int64_t no_granule = -1;

// Windows of a search overlap, so that every header lies whole in one of them.
constexpr size_t scan_window = BufferedFile::block_size;
constexpr size_t scan_step = scan_window - (header_size - 1);

// RFC 3533, section 6: CRC-32, most significant bit first, no inversion before or after.
constexpr uint32_t checksum_polynomial = 0x04C11DB7;
constexpr int checksum_top_shift = 24;  // brings a byte to the top of the register

constexpr auto checksum_table = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    uint32_t crc = byte << checksum_top_shift;
    for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ (crc >> 31 ? checksum_polynomial : 0);
    table[byte] = crc;
  }
  return table;
}();

uint32_t add_to_checksum(uint32_t crc, Bytes bytes) {
  for (const uint8_t byte : bytes) crc = crc << 8 ^ checksum_table[(crc >> checksum_top_shift ^ byte) & 0xFF];
  return crc;
}

// The segments of one packet that lie on one page.
struct Run {
  uint32_t size = 0;
  bool ends_packet = false;
};

Run take_run(Page& page) {
  Run run;
  while (!run.ends_packet && !page.used_up()) {
    const uint32_t segment = page.lacing[page.next_segment++];
    run.size += segment;
    run.ends_packet = segment < full_segment;
  }
  return run;
}

Run pass_run(zoggd_ctl& pages) {
  const Run run = take_run(pages.page);
  pages.file->skip(run.size);
  return run;
}

int advance_if_used_up(zoggd_ctl& pages) {
  return pages.page.used_up() ? zoggd_next_strm_page(pages) : ZOGGD_OK;
}

// False when the file ends first, which also ends the stream.
bool read_body(zoggd_ctl& pages, std::span<uint8_t> destination) {
  if (pages.file->read(destination) == destination.size()) return true;
  pages.page.next_segment = pages.page.segment_count;
  return false;
}

// Whether the packet of `run` went on at the page that the stream has just advanced to, but was lost there.
bool is_lost(const Run& run, const Page& next) { return !run.ends_packet && next.follows_loss; }

// Gives the number of bytes passed. A packet that is lost is passed with the one that is read in its place.
uint32_t pass_packet(zoggd_ctl& pages) {
  uint32_t size = 0;
  for (Run run; !run.ends_packet && !pages.page.used_up();) {
    run = pass_run(pages);
    size += run.size;
    advance_if_used_up(pages);
    if (is_lost(run, pages.page)) size = 0;
  }
  return size;
}

bool has_capture_pattern(const uint8_t* header) { return load_le<uint32_t>(header) == fourcc("OggS"); }

bool is_page_of(uint32_t serial, const uint8_t* header) {
  return has_capture_pattern(header) && load_le<uint32_t>(header + serial_offset) == serial;
}

// Whether a page whose checksum is right starts at the file position, which is kept.
bool is_whole_page(BufferedFile& file) {
  const int64_t start = file.getpos();
  const Bytes header = file.peek(header_size + full_segment);
  if (header.size() < header_size || !has_capture_pattern(header.data()) || header[version_offset] != 0) {
    return false;
  }
  const size_t lacing_end = header_size + header[segment_count_offset];
  if (header.size() < lacing_end) return false;
  const uint32_t stated = load_le<uint32_t>(&header[checksum_offset]);
  constexpr std::array<uint8_t, sizeof(uint32_t)> checksum_field{};  // counts as zeros
  uint32_t crc = add_to_checksum(0, header.first(checksum_offset));
  crc = add_to_checksum(crc, checksum_field);
  crc = add_to_checksum(crc, header.subspan(segment_count_offset, lacing_end - segment_count_offset));
  int64_t body = std::accumulate(header.begin() + header_size, header.begin() + lacing_end, int64_t{0});

  file.skip(static_cast<int64_t>(lacing_end));
  for (Bytes piece; body > 0; body -= std::ssize(piece)) {
    piece = file.peek(static_cast<size_t>(std::min<int64_t>(body, scan_window)));
    if (piece.empty()) break;
    crc = add_to_checksum(crc, piece);
    file.skip(std::ssize(piece));
  }
  file.setpos(start);
  return body == 0 && crc == stated;
}

// Whether the `size` bytes at the file position are followed by a capture pattern or by the end of the file.
// The position is kept.
bool is_followed_by_page(BufferedFile& file, int64_t size) {
  const int64_t start = file.getpos();
  file.skip(size);
  const Bytes next = file.peek(capture_pattern.size());
  const bool is_followed =
      next.empty() || (next.size() == capture_pattern.size() && has_capture_pattern(next.data()));
  file.setpos(start);
  return is_followed;
}

// Moves the file forward to the next whole page of any stream, unless more than longest_gap bytes lie first.
bool find_whole_page(zoggd_ctl& pages) {
  BufferedFile& file = *pages.file;
  const int64_t last_start = saturating_add(file.getpos(), longest_gap);
  while (file.getpos() <= last_start && !pages.is_stopped()) {
    const Bytes window = file.peek(scan_window);
    size_t at = 0;
    while (at + header_size <= window.size() && !has_capture_pattern(&window[at])) ++at;
    if (at + header_size <= window.size()) {
      file.skip(static_cast<int64_t>(at));
      if (file.getpos() > last_start) break;
      if (is_whole_page(file)) return true;
      file.skip(1);
    } else if (window.size() < scan_window || !file.skip(scan_step)) {
      break;
    }
  }
  return false;
}

// Moves the file forward to the next header of the current stream, if one starts before `limit` and no more
// than longest_gap bytes without a page lie before it.
bool find_page(zoggd_ctl& pages, int64_t limit) {
  BufferedFile& file = *pages.file;
  int64_t last_page_seen = file.getpos();
  while (file.getpos() < limit && !pages.is_stopped()) {
    const Bytes window = file.peek(scan_window);
    for (size_t at = 0; at + header_size <= window.size(); ++at) {
      if (is_page_of(pages.page.serial, &window[at])) {
        file.skip(static_cast<int64_t>(at));
        return file.getpos() < limit;
      }
      if (has_capture_pattern(&window[at])) last_page_seen = file.getpos() + static_cast<int64_t>(at);
    }
    if (window.size() < scan_window || file.getpos() + int64_t{scan_step} - last_page_seen > longest_gap)
      break;
    file.skip(scan_step);
  }
  return false;
}

// Bytes that are no page are passed, up to the next whole page. Where none follows soon enough, the stream
// has ended: they are an appendix, such as an ID3 tag, or a never finished download.
int pass_stray_bytes(zoggd_ctl& pages) {
  if (find_whole_page(pages)) {
    const int result = zoggd_read_page_hdr(pages);
    pages.page.follows_gap = true;
    return result;
  }
  pages.file->setpos(pages.file->getsize());
  return ZOGGD_END;
}

// The header at the file position, which is kept.
int parse_page_hdr(BufferedFile& file, Page& page) {
  ByteReader header(file.peek(header_size + max_segments));
  if (header.remaining() < header_size) return ZOGGD_END;
  if (!header.consume(capture_pattern)) return ZOGGD_NOT_FOUND;
  if (header.u8() != 0) return ZOGGD_UNSUPPORTED;

  page.previous_granule = std::nullopt;
  page.continues_packet = header.u8() & continued_flag;
  page.granule = static_cast<int64_t>(header.u64le());
  page.serial = header.u32le();
  page.sequence = header.u32le();
  header.skip(4);  // the checksum
  page.segment_count = header.u8();
  std::ranges::copy(header.bytes(page.segment_count), page.lacing.begin());
  if (!header.ok()) return ZOGGD_END;
  if (page.granule == no_granule) {
    page.granule = 0;
    page.has_granule = false;
    page.continues_packet = true;  // it has no time, so a seek must pass its packet in any case
  }
  return ZOGGD_OK;
}

void enter_page(zoggd_ctl& pages, const Page& page) {
  pages.page = page;
  pages.file->skip(static_cast<int64_t>(header_size + page.segment_count));
}

// As zoggd_read_page_hdr, but a page that a splice has cut short is no page: the next one begins inside it,
// and its own checksum fails. Only where its end is followed neither by another page nor by the end of the
// file is the checksum worth computing.
int read_sound_page_hdr(zoggd_ctl& pages) {
  Page page;
  if (const int result = parse_page_hdr(*pages.file, page); result != ZOGGD_OK) return result;
  const int64_t size = int64_t{header_size} + page.segment_count + page.unread_bytes();
  if (!is_followed_by_page(*pages.file, size) && !is_whole_page(*pages.file)) return ZOGGD_NOT_FOUND;
  enter_page(pages, page);
  return ZOGGD_OK;
}

// The start of the last page of this stream that has a granule position and whose header lies before `end`.
// Searching backwards, it gives up behind longest_gap bytes without any page, and sets `gap_start` there.
std::optional<int64_t> find_last_page(zoggd_ctl& pages, int64_t end, int64_t& gap_start) {
  BufferedFile& file = *pages.file;
  int64_t last_page_seen = end;
  for (; end >= int64_t{header_size}; end -= int64_t{scan_step}) {
    const int64_t start = std::max<int64_t>(end - int64_t{scan_window}, 0);
    file.setpos(start);
    const Bytes window = file.peek(static_cast<size_t>(end - start));
    for (ptrdiff_t at = std::ssize(window) - ptrdiff_t{header_size}; at >= 0; --at) {
      if (!has_capture_pattern(&window[at])) continue;
      if (is_page_of(pages.page.serial, &window[at]) && load_le<int64_t>(&window[at + granule_offset]) >= 0) {
        return start + at;
      }
      last_page_seen = start + at;
    }
    if (last_page_seen - start > longest_gap) {
      gap_start = start;
      return std::nullopt;
    }
  }
  gap_start = 0;
  return std::nullopt;
}

}  // namespace

OwnedPages zoggd_ctl_create(const zcmn_mfal& table) {
  OwnedPages pages(make_owned<zoggd_ctl>().release());
  if (pages) pages->table = table;
  return pages;
}

void zoggd_ctl_delete(zoggd_ctl* pages) { Owned<zoggd_ctl>{pages}.reset(); }

int zoggd_ctl_open(zoggd_ctl& pages, const zoggd_pos* position) {
  auto file = make_owned<BufferedFile>();
  if (!file) return ZOGGD_NO_MEMORY;
  const BufferedFile::Opened opened = file->create(pages.table, {.window = scan_window});
  if (opened == BufferedFile::Opened::no_memory) return ZOGGD_NO_MEMORY;
  if (opened == BufferedFile::Opened::cannot_open) return ZOGGD_CANNOT_OPEN;
  pages.file = std::move(file);
  if (position) return zoggd_set_pos(pages, *position);
  const int result = zoggd_read_page_hdr(pages);
  pages.page.previous_granule = 0;  // the start of every stream, which begins on the first page
  return result;
}

// The stop check belongs to the handle that set it.
void zoggd_ctl_close(zoggd_ctl& pages) {
  pages.file.reset();
  pages.stop = {};
}

int zoggd_read_page_hdr(zoggd_ctl& pages) {
  Page page;
  const int result = parse_page_hdr(*pages.file, page);
  if (result == ZOGGD_OK) enter_page(pages, page);
  return result;
}

int zoggd_next_page(zoggd_ctl& pages) {
  pages.file->skip(pages.page.unread_bytes());
  pages.page.next_segment = pages.page.segment_count;
  const int result = read_sound_page_hdr(pages);
  return result == ZOGGD_NOT_FOUND ? pass_stray_bytes(pages) : result;
}

// After lost pages the stream goes on as after a jump: where the audio of the next packet starts is unknown,
// and the tail of a packet that began on them is passed, over as many pages as it continues.
int zoggd_next_strm_page(zoggd_ctl& pages) {
  const Page exhausted{.granule = pages.page.granule, .serial = pages.page.serial};
  std::optional<int64_t> last_granule = pages.page.last_granule();
  uint32_t last_sequence = pages.page.sequence;
  bool follows_gap = false;
  bool follows_loss = false;
  bool in_lost_packet = false;
  int result = ZOGGD_OK;
  while ((result = zoggd_next_page(pages)) == ZOGGD_OK) {
    Page& page = pages.page;
    follows_gap |= page.follows_gap;
    if (page.serial != exhausted.serial) continue;
    if (follows_gap && page.sequence != last_sequence + 1) {
      last_granule.reset();
      follows_loss = in_lost_packet = true;
    }
    follows_gap = false;
    last_sequence = page.sequence;
    if (in_lost_packet) in_lost_packet = page.continues_packet && !pass_run(pages).ends_packet;
    page.previous_granule = last_granule;
    page.follows_loss = follows_loss;
    if (!page.used_up()) return ZOGGD_OK;
    last_granule = page.last_granule();
  }
  pages.page = exhausted;
  return result;
}

int zoggd_last_page(zoggd_ctl& pages) {
  BufferedFile& file = *pages.file;
  pages.data_end = file.getsize();
  const auto has_page_near = [&](int64_t position) {
    return file.setpos(position) && find_whole_page(pages);
  };
  // Only a stretch that ends the file is looked behind. Pages start before the end found, whose headers may
  // reach beyond it; the search begins longest_gap bytes before the previous end at least, so it moves back.
  int64_t end = pages.data_end;
  for (int64_t gap_start = 0;; end = find_data_end(0, gap_start, longest_gap, has_page_near) + header_size) {
    const std::optional<int64_t> last = find_last_page(pages, end, gap_start);
    if (last) {
      file.setpos(*last);
      break;
    }
    if (gap_start == 0) return ZOGGD_NOT_FOUND;
  }
  const int result = zoggd_read_page_hdr(pages);
  if (end != pages.data_end) pages.data_end = file.getpos() + pages.page.unread_bytes();
  return result;
}

int zoggd_get_seg(zoggd_ctl& pages, std::span<uint8_t, full_segment> buffer, uint32_t& length) {
  length = 0;
  if (pages.page.used_up()) return ZOGGD_END;
  const uint32_t segment = pages.page.lacing[pages.page.next_segment++];
  if (!read_body(pages, buffer.first(segment))) return ZOGGD_END;
  length = segment;
  advance_if_used_up(pages);
  return ZOGGD_OK;
}

int zoggd_get_packet(zoggd_ctl& pages, std::span<uint8_t> buffer, uint32_t& length) {
  length = 0;
  pages.replacement_start.reset();
  while (!pages.page.used_up()) {
    const Run run = take_run(pages.page);
    const auto kept = static_cast<uint32_t>(std::min<size_t>(run.size, buffer.size() - length));
    if (!read_body(pages, buffer.subspan(length, kept))) {
      length = 0;
      break;
    }
    length += kept;
    if (kept < run.size) {
      pages.file->skip(run.size - kept);
      advance_if_used_up(pages);
      if (!run.ends_packet) pass_packet(pages);
      return ZOGGD_TOO_LONG;
    }
    const int result = advance_if_used_up(pages);
    if (result != ZOGGD_OK || run.ends_packet) return result;
    if (is_lost(run, pages.page)) {
      length = 0;
      pages.replacement_start = zoggd_get_start_granule(pages);
    }
  }
  return ZOGGD_END;
}

int zoggd_skip_packet(zoggd_ctl& pages) {
  if (pages.page.used_up()) return ZOGGD_END;
  pass_packet(pages);
  return ZOGGD_OK;
}

int zoggd_get_packet_size(zoggd_ctl& pages, uint32_t& size) {
  const zoggd_pos start = zoggd_get_pos(pages);
  size = pass_packet(pages);
  return zoggd_set_pos(pages, start);
}

zoggd_pos zoggd_get_pos(zoggd_ctl& pages) {
  advance_if_used_up(pages);
  return {zoggd_get_fpos(pages), pages.page};
}

int zoggd_set_pos(zoggd_ctl& pages, const zoggd_pos& position) {
  pages.page = position.page;
  pages.file->setpos(position.offset);
  return zoggd_get_fpos(pages) == position.offset ? ZOGGD_OK : ZOGGD_BAD_ARGUMENT;
}

int64_t zoggd_get_start_granule(const zoggd_ctl& pages) {
  const Page& page = pages.page;
  const uint8_t* lacing = page.lacing.data();
  const bool ends_here = std::any_of(lacing + page.next_segment, lacing + page.segment_count,
                                     [](uint8_t segment) { return segment < full_segment; });
  return (ends_here ? page.previous_granule : page.last_granule()).value_or(page.granule);
}

int zoggd_set_fpos(zoggd_ctl& pages, int64_t offset, int64_t limit) {
  pages.page.next_segment = pages.page.segment_count;
  pages.file->setpos(offset);
  int result = ZOGGD_NOT_FOUND;
  while (result == ZOGGD_NOT_FOUND && find_page(pages, limit)) {
    result = read_sound_page_hdr(pages);
    if (result == ZOGGD_NOT_FOUND) pages.file->skip(1);  // a page cut short: the next one begins inside it
  }
  if (result != ZOGGD_OK || advance_if_used_up(pages) != ZOGGD_OK) return ZOGGD_END;
  return pages.page.continues_packet ? zoggd_skip_packet(pages) : ZOGGD_OK;
}

}  // namespace vemo::ogg
