/*
 * Puts a plain function interface over the Ogg demuxer. Each call checks its handle and pointers,
 * reports ZOGGD_BAD_ARGUMENT where a result code is returned, and passes the work on to the
 * demuxer, the frame reader or the seek functions. A zoggd_ctx owns the demuxer and with it the
 * streams; a zoggds_ctx refers to one of these streams and keeps its pages open. The reading
 * position and the stop setting thus belong to the stream and not to the handle.
 */
#include <algorithm>

#include "common/handle.h"
#include "ogg/reader/demuxer.h"
#include "ogg/reader/seek.h"
#include "vemo/ogg.h"

using namespace vemo;
using namespace vemo::ogg;

struct zoggd_ctx : Handle<magic_word("OGGD")> {
  Demuxer demuxer;
};

// An opened stream. It must not outlive the demuxer's handle, because the destructor still reaches
// into the demuxer's stream to close the pages.
struct zoggds_ctx : Handle<magic_word("OGGS")> {
  explicit zoggds_ctx(zoggd_strm& opened) : stream(opened) {}
  ~zoggds_ctx() { zoggd_ctl_close(*stream.pages); }

  zoggd_strm& stream;  // the demuxer's
};

namespace {

// These give null for a bad handle or index.
zoggd_strm* stream_of(const zoggd_ctx* handle, int32_t index) {
  return is_valid(handle) ? handle->demuxer.stream(index) : nullptr;
}

zoggd_strm* stream_of(const zoggds_ctx* handle) { return is_valid(handle) ? &handle->stream : nullptr; }

// A null buffer asks for the size alone, so that the caller can provide the memory and call again.
int get_format(const zoggd_strm* stream, uint8_t* buffer, uint32_t* size) {
  if (!stream || !size) return ZOGGD_BAD_ARGUMENT;
  *size = static_cast<uint32_t>(stream->codec_data.size());
  if (buffer) std::ranges::copy(stream->codec_data, buffer);
  return ZOGGD_OK;
}

}  // namespace

// `info` is zeroed before the work starts and filled after success, so a failed call leaves no
// stale values in it.
zoggd_ctx* zoggd_create(const zcmn_mfal* table, const int64_t* duration_hint, zoggd_file_info* info,
                        int32_t* error) {
  if (!table || !duration_hint || !info) {
    store(error, ZOGGD_BAD_ARGUMENT);
    return nullptr;
  }
  *info = {};
  auto handle = make_owned<zoggd_ctx>();
  // A failed allocation becomes an ordinary result, which lets finish_create deal with both kinds
  // of failure.
  const int result = handle ? handle->demuxer.discover(*table, *duration_hint) : ZOGGD_NO_MEMORY;
  if (result == ZOGGD_OK) *info = handle->demuxer.info();
  return finish_create(std::move(handle), result, error);
}

// Stream handles opened from this demuxer have to be closed first.
void zoggd_delete(zoggd_ctx* demuxer) { delete_handle(demuxer); }

int zoggd_get_info(const zoggd_ctx* demuxer, zoggd_file_info* info) {
  if (!is_valid(demuxer) || !info) return ZOGGD_BAD_ARGUMENT;
  *info = demuxer->demuxer.info();
  return ZOGGD_OK;
}

int zoggd_get_info_aud(const zoggd_ctx* demuxer, int32_t index, zoggds_aud_info* info) {
  const zoggd_strm* stream = stream_of(demuxer, index);
  if (!stream || !info) return ZOGGD_BAD_ARGUMENT;
  *info = stream->audio;
  return ZOGGD_OK;
}

int zoggd_get_info_vid(const zoggd_ctx* demuxer, int32_t index, zoggds_vid_info* info) {
  const zoggd_strm* stream = stream_of(demuxer, index);
  if (!stream || !info) return ZOGGD_BAD_ARGUMENT;
  *info = stream->video;
  return ZOGGD_OK;
}

int zoggd_get_format(const zoggd_ctx* demuxer, int32_t index, uint8_t* buffer, uint32_t* size) {
  return get_format(stream_of(demuxer, index), buffer, size);
}

// Opens a stream for reading frames. It can be opened again once the earlier handle has been
// closed.
zoggds_ctx* zoggds_open(zoggd_ctx* demuxer, int32_t index, int32_t* error) {
  zoggd_strm* stream = stream_of(demuxer, index);
  // A second handle would move the first one's reading position, and closing either would close both.
  if (!stream || stream->pages->file) {
    store(error, ZOGGD_BAD_ARGUMENT);
    return nullptr;
  }
  // The handle is made before the pages are opened, so running out of memory here leaves no open
  // file behind.
  auto handle = make_owned<zoggds_ctx>(*stream);
  // Reading starts at the position of the first index entry.
  const int result =
      handle ? zoggd_ctl_open(*stream->pages, &stream->index.first().position) : ZOGGD_NO_MEMORY;
  return finish_create(std::move(handle), result, error);
}

void zoggds_close(zoggds_ctx* stream) { delete_handle(stream); }

// Unlike zoggd_get_info_aud, this refuses a stream of another kind instead of giving whatever its
// audio record holds.
int zoggds_get_info_aud(const zoggds_ctx* handle, zoggds_aud_info* info) {
  const zoggd_strm* stream = stream_of(handle);
  if (!stream || !info || stream->kind() != ZCMN_STREAM_AUDIO) return ZOGGD_BAD_ARGUMENT;
  *info = stream->audio;
  return ZOGGD_OK;
}

// Refuses streams that are not video, as the audio call does for its own kind.
int zoggds_get_info_vid(const zoggds_ctx* handle, zoggds_vid_info* info) {
  const zoggd_strm* stream = stream_of(handle);
  if (!stream || !info || stream->kind() != ZCMN_STREAM_VIDEO) return ZOGGD_BAD_ARGUMENT;
  *info = stream->video;
  return ZOGGD_OK;
}

int zoggds_get_format(const zoggds_ctx* handle, uint8_t* buffer, uint32_t* size) {
  return get_format(stream_of(handle), buffer, size);
}

int zoggds_get_frm(zoggds_ctx* handle, uint8_t* buffer, uint32_t size, uint32_t* length, int64_t* start,
                   int64_t* end) {
  zoggd_strm* stream = stream_of(handle);
  if (!stream || !length) return ZOGGD_BAD_ARGUMENT;
  // A null buffer goes on as an empty span, whatever `size` says, so no byte can be written
  // through it.
  return read_frame(*stream, {buffer, buffer ? size : 0}, *length, start, end);
}

// The setting is copied into the stream's pages; null puts back the empty default.
int zoggds_set_stop(zoggds_ctx* handle, const zcmn_stop* stop) {
  zoggd_strm* stream = stream_of(handle);
  if (!stream) return ZOGGD_BAD_ARGUMENT;
  stream->pages->stop = stop ? *stop : zcmn_stop{};
  return ZOGGD_OK;
}

// `reached` is required in each mode, `target` just for seeking to a time. The key modes ignore
// `target`, so it may be null there.
int zoggds_seek(zoggds_ctx* handle, int64_t* target, int64_t* reached, int32_t mode) {
  zoggd_strm* stream = stream_of(handle);
  if (!stream || !reached) return ZOGGD_BAD_ARGUMENT;
  switch (mode) {
    case ZOGGD_SEEK_TIME: return target ? seek_to_time(*stream, *target, *reached) : ZOGGD_BAD_ARGUMENT;
    case ZOGGD_SEEK_NEXT_KEY: return seek_to_next_key(*stream, *reached);
    case ZOGGD_SEEK_PREVIOUS_KEY: return seek_to_previous_key(*stream, *reached);
    default: return ZOGGD_BAD_ARGUMENT;
  }
}
