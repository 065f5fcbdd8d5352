/*
 * Forwards file operations to the functions of a caller's table, passing the handle that its open
 * slot returned. Status codes become bools or optionals, and lengths are capped to what a signed
 * 32-bit count can report.
 */
#include "common/file.h"

#include <algorithm>

namespace vemo {
namespace {

uint32_t slot_length(size_t size) { return static_cast<uint32_t>(std::min<size_t>(size, INT32_MAX)); }

}  // namespace

bool File::open(const zcmn_mfal& table, int32_t mode) {
  close();
  // The copy comes first because the open slot is given its address.
  table_ = table;
  handle_ = table_.open(&table_, mode);
  return is_open();
}

void File::close() {
  if (handle_) table_.close(handle_);
  handle_ = nullptr;
}

int32_t File::read(std::span<uint8_t> buffer) {
  return buffer.empty() ? 0 : table_.read(handle_, buffer.data(), slot_length(buffer.size()));
}

bool File::read_exactly(std::span<uint8_t> buffer) {
  // This makes a single read, so a short one gives false even if more data would follow.
  return int64_t{read(buffer)} == static_cast<int64_t>(buffer.size());
}

bool File::write(Bytes bytes) {
  while (!bytes.empty()) {
    const int32_t written = table_.write(handle_, bytes.data(), slot_length(bytes.size()));
    // Zero counts as a failure too, or the loop would never end.
    if (written <= 0) return false;
    bytes = bytes.subspan(written);
  }
  return true;
}

std::optional<int64_t> File::tell() {
  int64_t position = 0;
  if (table_.tell(handle_, &position) != 0) return std::nullopt;
  return position;
}

std::optional<int64_t> File::size() {
  int64_t bytes = 0;
  if (table_.size(handle_, &bytes) != 0) return std::nullopt;
  return bytes;
}

bool File::seek(int64_t position) { return table_.seek(handle_, &position) == 0; }

bool File::skip(int64_t distance) { return distance == 0 || table_.skip(handle_, &distance) == 0; }

}  // namespace vemo
