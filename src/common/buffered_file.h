#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/bytes.h"
#include "common/file.h"
#include "common/memory.h"

namespace vemo {

// Look-ahead over a file, for the readers of bare streams (MP3, AAC, FLAC). The file is read in aligned
// blocks, and only as far as a call needs. A read error counts as the end of the file.
class BufferedFile {
 public:
  static constexpr size_t block_size = 4096;

  struct Options {
    size_t window = block_size;  // the longest look-ahead that peek() grants
    int32_t open_mode = ZCMN_MFAL_READ;
    bool can_stand_at_end = false;  // whether setpos(size) succeeds when the last block is a short one
  };

  enum class Opened { ready, empty, no_memory, cannot_open };

  [[nodiscard]] Opened create(const zcmn_mfal& table, const Options& options);
  // Raises the longest look-ahead.
  [[nodiscard]] bool widen(size_t window);

  // The next `count` bytes, not consumed; fewer only at the end of the file or beyond the window. Valid until
  // the next peek, read or move.
  Bytes peek(size_t count) {
    if (count > buffered()) fill(count);
    return {buffer_.data() + begin_, std::min(count, buffered())};
  }

  // These give 0 for what lies beyond the end. Words are big-endian.
  uint8_t peek1(size_t offset = 0);
  uint32_t peek4(size_t offset = 0);
  uint8_t read1();
  uint32_t read4();

  // The number of bytes copied, which is short only at the end.
  size_t read(std::span<uint8_t> destination);

  // Both return false, and stand at the end, when there is no byte at the new position.
  bool skip(int64_t count);
  bool setpos(int64_t position);

  int64_t getpos() const { return end_position_ - static_cast<int64_t>(buffered()); }
  // 0 when the size cannot be told.
  int64_t getsize() { return file_.size().value_or(0); }
  bool at_end() { return peek(1).empty(); }

 private:
  size_t buffered() const { return end_ - begin_; }
  void fill(size_t count);
  void restart_at(int64_t position);

  File file_;
  Options options_;
  Buffer<uint8_t> buffer_;
  size_t begin_ = 0;          // of the unread bytes
  size_t end_ = 0;            // of the unread bytes
  int64_t end_position_ = 0;  // the file position of buffer_[end_], which is where the handle stands
  bool ended_ = false;        // a read has delivered nothing; none is made until the next move
};

}  // namespace vemo
