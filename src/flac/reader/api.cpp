/*
 * The C interface to flac::Reader. Calls on an existing handle check it first, then forward to the
 * reader and hand results back through pointers. Frames are fetched one at a time: without a
 * buffer, zflacfd_get_frm reports length and times but does not pass the frame.
 */
#include <algorithm>

#include "common/handle.h"
#include "flac/reader/reader.h"
#include "vemo/flac.h"

using namespace vemo;

struct zflacfd_ctx : Handle<magic_word("FLCD")> {
  flac::Reader reader;
};

zflacfd_ctx* zflacfd_create(const zcmn_mfal* table, const int64_t* duration_hint, zflacfd_info* info,
                            int32_t* error) {
  store(info, zflacfd_info{});
  Owned<zflacfd_ctx> handle = make_owned<zflacfd_ctx>();
  // ZFLACFD_BAD_HANDLE stands as the result when `table` is null, since open() is then not called.
  int result = handle ? ZFLACFD_BAD_HANDLE : ZFLACFD_NO_MEMORY;
  if (handle && table) result = handle->reader.open(*table, duration_hint ? *duration_hint : 0);
  if (result == ZFLACFD_OK) store(info, handle->reader.info());
  return finish_create(std::move(handle), result, error);
}

void zflacfd_delete(zflacfd_ctx* handle) { delete_handle(handle); }

int zflacfd_get_frm(zflacfd_ctx* handle, uint8_t* buffer, uint32_t size, uint32_t* length, int64_t* start,
                    int64_t* end) {
  if (!is_valid(handle)) return ZFLACFD_BAD_HANDLE;
  flac::Reader& reader = handle->reader;
  const std::optional<flac::Frame> frame = reader.next_frame();
  if (!frame) return ZFLACFD_END;
  if (buffer) {
    // The stated maximum limits the copy too: a 6000-byte frame fails against a maximum of 5000
    // even with a buffer of 8192.
    const bool fits = frame->bytes.size() <= std::min<uint32_t>(size, reader.info().max_frame_size);
    if (fits) std::ranges::copy(frame->bytes, buffer);
    // Comes after the copy, as the bytes lie in the file's buffer, and before the return, so that
    // a frame too long is passed as well.
    reader.pass(*frame);
    if (!fits) return ZFLACFD_FRAME_TOO_LONG;
  }
  store(length, frame->bytes.size());
  store(start, reader.start_of(frame->number));
  store(end, reader.start_of(frame->number + 1));
  return ZFLACFD_OK;
}

int zflacfd_seek(zflacfd_ctx* handle, const int64_t* target, int64_t* reached) {
  if (!is_valid(handle) || !target || !reached) return ZFLACFD_BAD_HANDLE;
  return handle->reader.seek(*target, *reached);
}

int zflacfd_set_stop(zflacfd_ctx* handle, const zcmn_stop* stop) {
  if (!is_valid(handle)) return ZFLACFD_BAD_HANDLE;
  // Null removes the check: an empty zcmn_stop has no callback to ask.
  handle->reader.set_stop(stop ? *stop : zcmn_stop{});
  return ZFLACFD_OK;
}

int zflacfd_get_info(zflacfd_ctx* handle, zflacfd_info* info) {
  if (!is_valid(handle)) return ZFLACFD_BAD_HANDLE;
  store(info, handle->reader.info());
  return ZFLACFD_OK;
}

int zflacfd_get_fmt(zflacfd_ctx* handle, uint8_t* header, uint32_t* size) {
  if (!is_valid(handle)) return ZFLACFD_BAD_HANDLE;
  store(size, ZFLAC_STREAM_HEADER_SIZE);
  // The incoming `size` does not limit this copy, so the buffer must have room for the whole
  // header.
  if (header) std::ranges::copy(handle->reader.stream_header(), header);
  return ZFLACFD_OK;
}
