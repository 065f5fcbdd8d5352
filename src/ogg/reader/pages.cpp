#include "ogg/reader/pages.h"

#include <algorithm>
#include <numeric>

#include "common/bytes.h"

namespace vemo::ogg {
namespace {

constexpr std::string_view capture_pattern = "OggS";
constexpr size_t header_size = 27;  // without the lacing values
constexpr size_t granule_offset = 6;
constexpr size_t serial_offset = 14;
constexpr uint8_t continued_flag = 1;
constexpr int64_t no_granule = -1;

// Windows of a search overlap, so that every header lies whole in one of them.
constexpr size_t scan_window = BufferedFile::block_size;
constexpr size_t scan_step = scan_window - (header_size - 1);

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

int advance_if_used_up(zoggd_ctl& pages) {
  return pages.page.used_up() ? zoggd_next_strm_page(pages) : ZOGGD_OK;
}

// False when the file ends first, which also ends the stream.
bool read_body(zoggd_ctl& pages, std::span<uint8_t> destination) {
  if (pages.file->read(destination) == destination.size()) return true;
  pages.page.next_segment = pages.page.segment_count;
  return false;
}

// Gives the number of bytes passed.
uint32_t pass_packet(zoggd_ctl& pages) {
  uint32_t size = 0;
  for (Run run; !run.ends_packet && !pages.page.used_up(); size += run.size) {
    run = take_run(pages.page);
    pages.file->skip(run.size);
    advance_if_used_up(pages);
  }
  return size;
}

bool is_page_of(uint32_t serial, const uint8_t* header) {
  return load_le<uint32_t>(header) == fourcc("OggS") && load_le<uint32_t>(header + serial_offset) == serial;
}

// Moves the file forward to the next header of the current stream, if one starts before `limit`.
bool find_page(zoggd_ctl& pages, int64_t limit) {
  BufferedFile& file = *pages.file;
  while (file.getpos() < limit) {
    const Bytes window = file.peek(scan_window);
    for (size_t at = 0; at + header_size <= window.size(); ++at) {
      if (is_page_of(pages.page.serial, &window[at])) {
        file.skip(static_cast<int64_t>(at));
        return file.getpos() < limit;
      }
    }
    if (window.size() < scan_window) break;
    file.skip(scan_step);
  }
  return false;
}

// Bytes that are no page are damage inside a stream, but only an appendix, such as an ID3 tag, after it.
int judge_stray_bytes(zoggd_ctl& pages) {
  const int64_t start = pages.file->getpos();
  const bool stream_goes_on = find_page(pages, INT64_MAX);
  pages.file->setpos(stream_goes_on ? start : pages.file->getsize());
  return stream_goes_on ? ZOGGD_NOT_FOUND : ZOGGD_END;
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
  return position ? zoggd_set_pos(pages, *position) : zoggd_read_page_hdr(pages);
}

void zoggd_ctl_close(zoggd_ctl& pages) { pages.file.reset(); }

int zoggd_read_page_hdr(zoggd_ctl& pages) {
  ByteReader header(pages.file->peek(header_size + pages.page.lacing.size()));
  if (header.remaining() < header_size) return ZOGGD_END;
  if (!header.consume(capture_pattern)) return ZOGGD_NOT_FOUND;
  if (header.u8() != 0) return ZOGGD_UNSUPPORTED;

  Page page;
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
    page.continues_packet = true;  // it has no time, so a seek must pass its packet in any case
  }
  pages.page = page;
  pages.file->skip(static_cast<int64_t>(header_size + page.segment_count));
  return ZOGGD_OK;
}

int zoggd_next_page(zoggd_ctl& pages) {
  Page& page = pages.page;
  const uint8_t* lacing = page.lacing.data();
  pages.file->skip(std::accumulate(lacing + page.next_segment, lacing + page.segment_count, 0));
  page.next_segment = page.segment_count;
  return zoggd_read_page_hdr(pages);
}

int zoggd_next_strm_page(zoggd_ctl& pages) {
  const Page exhausted{.granule = pages.page.granule, .serial = pages.page.serial};
  int result = ZOGGD_OK;
  while ((result = zoggd_next_page(pages)) == ZOGGD_OK) {
    if (pages.page.serial == exhausted.serial && !pages.page.used_up()) return ZOGGD_OK;
  }
  pages.page = exhausted;
  return result == ZOGGD_NOT_FOUND ? judge_stray_bytes(pages) : result;
}

int zoggd_last_page(zoggd_ctl& pages) {
  BufferedFile& file = *pages.file;
  for (int64_t end = file.getsize(); end >= int64_t{header_size}; end -= int64_t{scan_step}) {
    const int64_t start = std::max<int64_t>(end - int64_t{scan_window}, 0);
    file.setpos(start);
    const Bytes window = file.peek(static_cast<size_t>(end - start));
    for (ptrdiff_t at = std::ssize(window) - ptrdiff_t{header_size}; at >= 0; --at) {
      if (is_page_of(pages.page.serial, &window[at]) && load_le<int64_t>(&window[at + granule_offset]) >= 0) {
        file.skip(at);
        return zoggd_read_page_hdr(pages);
      }
    }
  }
  return ZOGGD_NOT_FOUND;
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

int zoggd_set_fpos(zoggd_ctl& pages, int64_t offset, int64_t limit) {
  pages.page.next_segment = pages.page.segment_count;
  pages.file->setpos(offset);
  if (!find_page(pages, limit) || zoggd_read_page_hdr(pages) != ZOGGD_OK) return ZOGGD_END;
  if (advance_if_used_up(pages) != ZOGGD_OK) return ZOGGD_END;
  return pages.page.continues_packet ? zoggd_skip_packet(pages) : ZOGGD_OK;
}

}  // namespace vemo::ogg
