// The page layer (RFC 3533): follows one logical stream through a file, and knows nothing of codecs.
// Results are the ZOGGD_ codes. Checksums are verified only where bytes that are no page have been passed, or
// where a page's end is followed neither by another page nor by the end of the file.
#pragma once

#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>

#include "common/buffered_file.h"
#include "common/handle.h"
#include "vemo/ogg.h"

namespace vemo::ogg {

inline constexpr size_t page_header_size = 27;  // without the lacing values
inline constexpr size_t max_segments = 255;
// A segment of this length does not end its packet.
inline constexpr uint32_t full_segment = 255;
// A header with all its lacing values, and as many full segments.
inline constexpr int64_t longest_page =
    page_header_size + max_segments + int64_t{max_segments} * full_segment;
// No stream has more bytes than this between two of its pages. Beyond it, the rest of the file is taken as
// its end: a download that was never finished ends in zeros, perhaps gigabytes of them.
inline constexpr int64_t longest_gap = 4 * longest_page;

// The header of a page, and how far its body has been read.
struct Page {
  int64_t granule = 0;
  // The last granule position of this stream before this page: where the audio of the first packet that ends
  // on it starts. Unknown after a jump.
  std::optional<int64_t> previous_granule = 0;
  uint32_t serial = 0;
  uint32_t sequence = 0;
  bool continues_packet = false;
  bool has_granule = true;   // false where no packet ends
  bool follows_gap = false;  // bytes that are no page lie before it
  // Pages of this stream were lost before it. The packet that was in progress is lost with them, and so is
  // the tail of one that this page continues.
  bool follows_loss = false;
  uint8_t segment_count = 0;
  uint8_t next_segment = 0;
  std::array<uint8_t, max_segments> lacing{};

  bool used_up() const { return next_segment == segment_count; }
  int64_t unread_bytes() const {
    return std::accumulate(lacing.begin() + next_segment, lacing.begin() + segment_count, int64_t{0});
  }
  std::optional<int64_t> last_granule() const { return has_granule ? granule : previous_granule; }
};

struct zoggd_pos {
  int64_t offset = 0;
  Page page;
};

struct zoggd_ctl {
  zcmn_mfal table;
  Owned<BufferedFile> file;  // null while closed; only the four calls below allow that
  Page page;
  zcmn_stop stop{};
  // Where the pages end: the file's size, unless zoggd_last_page found a stretch without any before it.
  int64_t data_end = INT64_MAX;
  // Where the audio of the packet last read starts, when it was read in place of one that was lost.
  std::optional<int64_t> replacement_start;

  bool is_stopped() const { return stop.is_stopped && stop.is_stopped(stop.user); }
};

void zoggd_ctl_delete(zoggd_ctl* pages);
using OwnedPages = Scoped<zoggd_ctl, zoggd_ctl_delete>;
// Null without memory.
OwnedPages zoggd_ctl_create(const zcmn_mfal& table);
// At `position`, or with null at the file's first page.
int zoggd_ctl_open(zoggd_ctl& pages, const zoggd_pos* position);
void zoggd_ctl_close(zoggd_ctl& pages);

// Reads the header at the file position. A failure leaves the current page as it was.
int zoggd_read_page_hdr(zoggd_ctl& pages);
// To the next page of any stream.
int zoggd_next_page(zoggd_ctl& pages);
// To the next page of this stream that has segments. After a failure nothing is left to read. Where bytes
// that are no page lie between two of its pages, and their sequence numbers are not consecutive, pages were
// lost.
int zoggd_next_strm_page(zoggd_ctl& pages);
// To the last page of this stream that has a granule position. Sets data_end.
int zoggd_last_page(zoggd_ctl& pages);

int zoggd_get_seg(zoggd_ctl& pages, std::span<uint8_t, full_segment> buffer, uint32_t& length);
// The last packet comes with ZOGGD_END; one that the end of the file cuts off within a page has no length. A
// packet lost with pages gives way to the one after them, and sets replacement_start.
int zoggd_get_packet(zoggd_ctl& pages, std::span<uint8_t> buffer, uint32_t& length);
int zoggd_skip_packet(zoggd_ctl& pages);
// Consumes nothing.
int zoggd_get_packet_size(zoggd_ctl& pages, uint32_t& size);

// A position lies on a page with segments left, or at the stream's end.
zoggd_pos zoggd_get_pos(zoggd_ctl& pages);
int zoggd_set_pos(zoggd_ctl& pages, const zoggd_pos& position);
// To the first whole packet of the first page of this stream that starts from `offset` and before `limit`.
// ZOGGD_END when there is no such page, or when more than longest_gap bytes without a page come first.
int zoggd_set_fpos(zoggd_ctl& pages, int64_t offset, int64_t limit = INT64_MAX);

inline int64_t zoggd_get_fpos(const zoggd_ctl& pages) { return pages.file->getpos(); }
inline int64_t zoggd_get_fsize(zoggd_ctl& pages) { return pages.file->getsize(); }
inline uint32_t zoggd_get_strm_id(const zoggd_ctl& pages) { return pages.page.serial; }
// 0 for a page on which no packet ends.
inline int64_t zoggd_get_granule(const zoggd_ctl& pages) { return pages.page.granule; }
// Where the audio of the next packet starts: the granule position of the page before the one that completes
// it (RFC 3533, section 6). After a jump that is unknown for the page landed on, which then gives its own.
int64_t zoggd_get_start_granule(const zoggd_ctl& pages);
inline uint32_t zoggd_get_page_seq_num(const zoggd_ctl& pages) { return pages.page.sequence; }

}  // namespace vemo::ogg
