/*
 * Serves a byte vector through the library's file access table, with failures that a test can
 * schedule. Opening finds the object through the table's path pointer and returns a new cursor,
 * which the other callbacks receive as their handle. Cursors have their own positions but share
 * the bytes and the counters, so several handles can be open on one file. The counters are atomic,
 * while the bytes have no lock.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "common/bytes.h"
#include "vemo/file_access.h"

namespace vemo::test {

// A zcmn_mfal table over bytes in memory, for tests and fuzz targets. It must outlive the readers that copy
// it.
class MemoryFile {
 public:
  explicit MemoryFile(Bytes initial = {}) : bytes(initial.begin(), initial.end()) {}
  MemoryFile(const MemoryFile&) = delete;

  const zcmn_mfal* table() const { return &table_; }

  std::vector<uint8_t> bytes;
  std::atomic<int64_t> reads_until_failure = INT64_MAX;  // every read after these fails
  std::atomic<int64_t> seeks_until_failure = INT64_MAX;  // every seek after these fails
  std::atomic<int64_t> bytes_read = 0;
  std::atomic<int> open_handles = 0;

 private:
  // Readers copy the table, so the path is the only way back from it to this object.
  struct Path {
    // Must stay the first member, because open() casts the path pointer back to a Path. The text
    // takes 20 of the 24 characters, with its terminator.
    char text[24];
    MemoryFile* file;
  };

  struct Cursor {
    MemoryFile& file;
    int64_t position = 0;
  };

  static Cursor& at(void* handle) { return *static_cast<Cursor*>(handle); }

  static void* open(const zcmn_mfal* table, int32_t mode) {
    MemoryFile& file = *reinterpret_cast<const Path*>(table->path)->file;
    if (mode & ZCMN_MFAL_CREATE) file.bytes.clear();
    ++file.open_handles;
    return new Cursor{file};
  }

  static void close(void* handle) {
    --at(handle).file.open_handles;
    delete &at(handle);
  }

  static int32_t read(void* handle, void* buffer, uint32_t length) {
    auto& [file, position] = at(handle);
    // With 2 set, two reads succeed and the third fails, as do those after it.
    if (file.reads_until_failure-- <= 0) return -1;
    // At or past the end the count is 0, not an error. With 10 bytes, a read of 4 at position 8
    // gives 2.
    const int64_t count = std::clamp<int64_t>(std::ssize(file.bytes) - position, 0, length);
    if (count > 0) std::copy_n(file.bytes.data() + position, count, static_cast<uint8_t*>(buffer));
    position += count;
    file.bytes_read += count;
    return static_cast<int32_t>(count);
  }

  static int32_t write(void* handle, const void* buffer, uint32_t length) {
    auto& [file, position] = at(handle);
    // A write past the end grows the file, and any gap before it is filled with zeros.
    if (position + length > std::ssize(file.bytes)) file.bytes.resize(position + length);
    std::copy_n(static_cast<const uint8_t*>(buffer), length, file.bytes.data() + position);
    position += length;
    return static_cast<int32_t>(length);
  }

  static int tell(void* handle, int64_t* position) {
    *position = at(handle).position;
    return 0;
  }

  static int seek(void* handle, const int64_t* position) {
    // The counter goes down first, so a negative target uses up a seek too. A failed seek leaves
    // the position alone, and a target past the end is accepted.
    if (at(handle).file.seeks_until_failure-- <= 0 || *position < 0) return -1;
    at(handle).position = *position;
    return 0;
  }

  static int skip(void* handle, const int64_t* distance) {
    // Only forward skips are allowed. Subtracting keeps the overflow check itself from
    // overflowing. Skips do not count as seeks.
    if (*distance < 1 || *distance > INT64_MAX - at(handle).position) return -1;
    at(handle).position += *distance;
    return 0;
  }

  static int size(void* handle, int64_t* size) {
    *size = std::ssize(at(handle).file.bytes);
    return 0;
  }

  Path path_{"/nonexistent/memory", this};
  zcmn_mfal table_{open, close, read, write, tell, seek, skip, size, path_.text};
};

}  // namespace vemo::test
