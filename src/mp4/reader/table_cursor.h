// Reads a sample table through a small window, so that a stream's memory does not grow with the track.
#pragma once

#include <cstdint>

#include "common/file.h"
#include "mp4/reader/read_buffer.h"
#include "mp4/reader/track.h"

namespace vemo::mp4 {

struct zmp4fd_tbl_cursor {
  SampleTable table;
  File file;
  zmp4fd_rdbuf window;
  uint32_t window_first = 0;  // the entries that the window holds
  uint32_t window_count = 0;
  bool has_failed_to_read = false;  // at the last refill; the table lies within the file, so the file failed
};

// Opens a file handle for the table and fills the first window.
[[nodiscard]] bool zmp4fd_tbl_cursor_init(zmp4fd_tbl_cursor& cursor, const zcmn_mfal& files,
                                          const SampleTable& table);

// Puts the window's read position on an entry. False beyond the table, or when the file cannot be read.
[[nodiscard]] bool zmp4fd_tbl_cursor_seek(zmp4fd_tbl_cursor& cursor, uint32_t index);

// Reads entry `index`, converted, into `entry`. Since every read names its entry, a search through the table
// does not disturb whoever reads it in order.
[[nodiscard]] bool zmp4fd_tbl_cursor_next(zmp4fd_tbl_cursor& cursor, void* entry, uint32_t index);

}  // namespace vemo::mp4
