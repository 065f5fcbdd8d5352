/*
 * Serves peeks, reads and moves from a buffer that is filled from a file block by block. Peeks and
 * reads get their data through fill(), which makes no more reads after an empty one until setpos()
 * clears ended_. end_position_ advances together with end_, so the logical position is derived
 * from the two and not stored. create() must have succeeded before data is read.
 */
#include "common/buffered_file.h"

#include <algorithm>
#include <cstring>

#include "common/fixed_point.h"

namespace vemo {

BufferedFile::Opened BufferedFile::create(const zcmn_mfal& table, const Options& options) {
  options_ = options;
  if (!file_.open(table, options.open_mode)) return Opened::cannot_open;
  if (!widen(options.window)) {
    file_.close();
    return Opened::no_memory;
  }
  return at_end() ? Opened::empty : Opened::ready;
}

// With room for two windows, the unread bytes move to the front at most once per window consumed.
bool BufferedFile::widen(size_t window) {
  window = std::max({window, options_.window, block_size});
  const uint64_t capacity = 2 * (uint64_t{window} + block_size);
  if (capacity > buffer_.size() && !buffer_.resize(capacity)) return false;
  options_.window = window;
  return true;
}

void BufferedFile::fill(size_t count) {
  while (buffered() < std::min(count, options_.window) && !ended_) {
    if (buffer_.size() - end_ < block_size) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, buffered());
      end_ -= std::exchange(begin_, 0);
    }
    // Reading only up to the next boundary brings the handle back into alignment after a short
    // read: from 5000 it asks for 3192 bytes, up to 8192.
    const auto to_boundary = static_cast<size_t>(block_size - end_position_ % block_size);
    const int32_t got = file_.read(buffer_.span().subspan(end_, to_boundary));
    ended_ = got < 1;
    if (ended_) return;
    end_ += got;
    end_position_ += got;
  }
}

uint8_t BufferedFile::peek1(size_t offset) {
  const Bytes bytes = peek(offset + 1);
  return bytes.size() > offset ? bytes[offset] : 0;
}

uint32_t BufferedFile::peek4(size_t offset) {
  const Bytes bytes = peek(offset + 4);
  return bytes.size() == offset + 4 ? load_be<uint32_t>(&bytes[offset]) : 0;
}

uint8_t BufferedFile::read1() { return at_end() ? 0 : buffer_[begin_++]; }

uint32_t BufferedFile::read4() {
  const uint32_t word = peek4();
  // With one to three bytes left, peek4() gives 0 and those bytes are still consumed.
  begin_ += std::min<size_t>(4, buffered());
  return word;
}

size_t BufferedFile::read(std::span<uint8_t> destination) {
  size_t copied = 0;
  // at_end() refills the buffer once it is drained, so a destination longer than the window is
  // served in pieces.
  while (copied < destination.size() && !at_end()) {
    const size_t count = std::min(destination.size() - copied, buffered());
    std::memcpy(&destination[copied], &buffer_[begin_], count);
    begin_ += count;
    copied += count;
  }
  return copied;
}

bool BufferedFile::skip(int64_t count) {
  // A negative count turns into a huge unsigned one and so takes the setpos() path.
  if (static_cast<uint64_t>(count) < buffered()) {
    begin_ += static_cast<size_t>(count);
    return true;
  }
  setpos(saturating_add(getpos(), count));
  return !at_end();
}

bool BufferedFile::setpos(int64_t position) {
  position = std::max<int64_t>(position, 0);
  ended_ = false;
  // The file position of buffer_[0]. Consumed bytes that are still in the buffer can be returned
  // to without a read.
  const int64_t held_from = end_position_ - static_cast<int64_t>(end_);
  if (position < held_from || position - end_position_ >= static_cast<int64_t>(block_size)) {
    restart_at(std::min(position, getsize()));
  }
  // The target is now held, or lies within a block after what is held.
  while (position > end_position_ && !ended_) {
    begin_ = end_;
    fill(1);
  }
  // With end_ at 4096 and end_position_ at 8192, a target of 5000 gives begin_ = 4096 - 3192 =
  // 904. A target past the end leaves begin_ at end_.
  begin_ = end_ - static_cast<size_t>(std::max<int64_t>(end_position_ - position, 0));
  return !at_end() || (options_.can_stand_at_end && position == end_position_ && position % block_size != 0);
}

void BufferedFile::restart_at(int64_t position) {
  begin_ = end_ = 0;
  end_position_ = position - position % static_cast<int64_t>(block_size);
  // A failed seek counts as the end, so nothing is read from a wrong position.
  ended_ = !file_.seek(end_position_);
}

}  // namespace vemo
