/*
 * Walks the leading pages of a file, one for each stream, until a serial number repeats, and
 * builds a stream from each that can be read. The first packet selects the codec's handler, the
 * handler parses the headers, and the duration comes from the caller's hint or from the stream's
 * last page. One page reader serves all these steps, so discovery must return it to the first page
 * before going on. Handlers share one tag block, to which info() hands out a pointer.
 */
#include "ogg/reader/demuxer.h"

#include <algorithm>

#include "ogg/reader/handlers.h"

namespace vemo::ogg {
namespace {

bool measure_duration(zoggd_strm& stream, zoggd_ctl& pages) {
  if (zoggd_last_page(pages) != ZOGGD_OK) return false;
  stream.data_end = pages.data_end;
  stream.handler.get_time(stream, zoggd_get_granule(pages), stream.duration);
  if (stream.kind() == ZCMN_STREAM_VIDEO) stream.video.last_page = zoggd_get_page_seq_num(pages);
  return true;
}

bool has_any_tag(const zcmn_tag_block& tags) {
  return tags.title.text || tags.artist.text || tags.album.text || tags.genre.text || tags.year ||
         tags.track || tags.total_tracks;
}

}  // namespace

// The first pages of all streams come before any other page (RFC 3533, section 4).
int Demuxer::discover(const zcmn_mfal& table, int64_t duration_hint) {
  const OwnedPages pages = zoggd_ctl_create(table);
  if (!pages) return ZOGGD_NO_MEMORY;
  if (const int result = zoggd_ctl_open(*pages, nullptr); result != ZOGGD_OK) {
    return result == ZOGGD_END ? ZOGGD_OK : result;
  }

  std::array<uint32_t, ZOGGD_MAX_STREAMS> serials{};
  for (auto next = serials.begin(); next != serials.end(); ++next) {
    *next = zoggd_get_strm_id(*pages);
    // With the serial numbers 7, 9, 7 the loop ends at the third page. Only the slots before
    // `next` are searched, so the zeros behind it cannot match a stream numbered 0.
    if (std::find(serials.begin(), next, *next) != next) break;
    const zoggd_pos first_page = zoggd_get_pos(*pages);
    if (add_stream(*pages, duration_hint) == ZOGGD_NO_MEMORY) return ZOGGD_NO_MEMORY;
    zoggd_set_pos(*pages, first_page);
    if (zoggd_next_page(*pages) != ZOGGD_OK) break;
  }
  return ZOGGD_OK;
}

int Demuxer::add_stream(zoggd_ctl& pages, int64_t duration_hint) {
  auto stream = make_owned<zoggd_strm>();
  if (!stream) return ZOGGD_NO_MEMORY;
  if (const int result = read_headers(*stream, pages); result != ZOGGD_OK) return result;
  stream->duration = duration_hint;
  stream->data_end = zoggd_get_fsize(pages);
  // A hint spares the search for the last page, and data_end then stays at the file size set
  // above.
  if (duration_hint == 0 && !measure_duration(*stream, pages)) return ZOGGD_NOT_FOUND;
  stream->pages = zoggd_ctl_create(pages.table);
  if (!stream->pages) return ZOGGD_NO_MEMORY;
  // In range for one run of discover(), which tries no more than ZOGGD_MAX_STREAMS serial numbers.
  streams_[stream_count_++] = std::move(stream);
  return ZOGGD_OK;
}

int Demuxer::read_headers(zoggd_strm& stream, zoggd_ctl& pages) {
  Buffer<uint8_t> buffer;
  if (!buffer.allocate(HeaderPackets::buffer_size)) return ZOGGD_NO_MEMORY;
  HeaderPackets headers(pages, buffer.span());
  if (const int result = headers.read(); result != ZOGGD_OK) return result;
  if (!identify_codec(stream, headers.packet())) return ZOGGD_UNSUPPORTED;
  if (const int result = stream.handler.parse_hdr(stream, headers, tags_); result != ZOGGD_OK) return result;
  return stream.index.add(0, headers.position()) ? ZOGGD_OK : ZOGGD_NO_MEMORY;
}

zoggd_file_info Demuxer::info() const {
  zoggd_file_info info{};
  for (const Owned<zoggd_strm>& stream : std::span(streams_).first(stream_count_)) {
    const uint32_t kind = stream->kind();
    info.stream_kind[info.stream_count++] = kind;
    info.audio_count += kind == ZCMN_STREAM_AUDIO;
    info.video_count += kind == ZCMN_STREAM_VIDEO;
    info.duration = std::max(info.duration, stream->duration);
  }
  // Points into this object, so it is valid no longer than the demuxer.
  info.tags = has_any_tag(tags_) ? &tags_ : nullptr;
  info.seekable = 1;
  return info;
}

}  // namespace vemo::ogg
