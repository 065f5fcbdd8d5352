/*
 * Exposes the MP3 reader through C functions that check their arguments, call the reader and copy
 * results out through the caller's pointers.
 */
#include "common/handle.h"
#include "mp3file/reader.h"
#include "vemo/mp3file.h"

using namespace vemo;

struct zmp123fd_ctx : Handle<magic_word("M3FD")> {
  mp3file::Reader reader;
};

zmp123fd_ctx* zmp123fd_create(const zcmn_mfal* table, const int64_t* /*duration_hint*/, zmp123fd_info* info,
                              int32_t* error) {
  Owned<zmp123fd_ctx> handle = make_owned<zmp123fd_ctx>();
  zmp123fd_info described = {};
  // Without a handle the result is ZMP123FD_NO_MEMORY; a null table leaves ZMP123FD_CANNOT_OPEN.
  int result = handle ? ZMP123FD_CANNOT_OPEN : ZMP123FD_NO_MEMORY;
  if (handle && table) result = handle->reader.open(*table, described);
  if (result == ZMP123FD_OK) store(info, described);
  return finish_create(std::move(handle), result, error);
}

void zmp123fd_delete(zmp123fd_ctx* handle) { delete_handle(handle); }

int zmp123fd_get_frm(zmp123fd_ctx* handle, uint8_t* buffer, uint32_t buffer_size, uint32_t* length,
                     int64_t* start, int64_t* end) {
  if (!is_valid(handle)) return ZMP123FD_BAD_HANDLE;
  mp3file::Frame frame{};
  // A null buffer gets size 0 whatever the caller passed, and the reader then reports the frame
  // without moving past it.
  const int result = handle->reader.get_frm({buffer, buffer ? buffer_size : 0}, frame);
  if (result == ZMP123FD_END) return result;
  // Stored for ZMP123FD_FRAME_TOO_LONG too, so the caller learns the length it needs.
  store(length, frame.length);
  store(start, frame.start);
  store(end, frame.end);
  return result;
}

int zmp123fd_seek(zmp123fd_ctx* handle, const int64_t* target, int64_t* reached) {
  if (!is_valid(handle) || !target) return ZMP123FD_BAD_HANDLE;
  const std::optional<int64_t> time = handle->reader.seek(*target);
  if (!time) return ZMP123FD_END;
  store(reached, *time);
  return ZMP123FD_OK;
}
