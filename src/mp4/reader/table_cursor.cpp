/*
 * Serves table entries by index from one window of raw bytes. An index outside the window refills
 * it starting at that index, so reading forwards costs one refill per window, while each step back
 * past its start costs another.
 */
#include "mp4/reader/table_cursor.h"

#include <algorithm>

namespace vemo::mp4 {
namespace {

// In bytes, so it holds 128 entries of 8 bytes, or 85 of 12.
constexpr uint32_t window_size = 1024;

bool fill_window(zmp4fd_tbl_cursor& cursor, uint32_t first) {
  const SampleTable& table = cursor.table;
  const uint32_t count = std::min(table.count - first, window_size / table.entry_size);
  // Emptied before the read, so that after a failure no index counts as held and the next seek
  // tries again.
  cursor.window_count = 0;
  cursor.has_failed_to_read = !cursor.file.seek(table.position + int64_t{first} * table.entry_size) ||
                              !zmp4fd_rdbuf_init(cursor.window, count * table.entry_size, cursor.file);
  if (cursor.has_failed_to_read) return false;
  cursor.window_first = first;
  cursor.window_count = count;
  return true;
}

}  // namespace

bool zmp4fd_tbl_cursor_init(zmp4fd_tbl_cursor& cursor, const zcmn_mfal& files, const SampleTable& table) {
  cursor.table = table;
  return cursor.file.open(files) && fill_window(cursor, 0);
}

bool zmp4fd_tbl_cursor_seek(zmp4fd_tbl_cursor& cursor, uint32_t index) {
  if (index >= cursor.table.count) return false;
  const bool is_held = index >= cursor.window_first && index - cursor.window_first < cursor.window_count;
  if (!is_held && !fill_window(cursor, index)) return false;
  cursor.window.position = (index - cursor.window_first) * cursor.table.entry_size;
  return true;
}

bool zmp4fd_tbl_cursor_next(zmp4fd_tbl_cursor& cursor, void* entry, uint32_t index) {
  const SampleTable& table = cursor.table;
  if (!zmp4fd_tbl_cursor_seek(cursor, index) || !zmp4fd_rdbuf_read(cursor.window, entry, table.entry_size)) {
    return false;
  }
  // Only the caller's copy is converted; the window stays raw and can be read again.
  table.convert(entry, table.entry_size);
  return true;
}

}  // namespace vemo::mp4
