#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/bytes.h"
#include "vemo/file_access.h"

namespace vemo {

// An open handle of a zcmn_mfal table, with a copy of the table. All but open() and is_open() need an open
// file.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  [[nodiscard]] bool open(const zcmn_mfal& table, int32_t mode = ZCMN_MFAL_READ);
  void close();
  bool is_open() const { return handle_ != nullptr; }
  const zcmn_mfal& table() const { return table_; }
  void* handle() const { return handle_; }

  // The bytes read: fewer than asked near the end, 0 at the end, -1 on an error.
  int32_t read(std::span<uint8_t> buffer);
  [[nodiscard]] bool read_exactly(std::span<uint8_t> buffer);
  [[nodiscard]] bool write(Bytes bytes);

  std::optional<int64_t> tell();
  std::optional<int64_t> size();
  bool seek(int64_t position);
  // Forward only. Unlike the table's own slot, it accepts a distance of 0.
  bool skip(int64_t distance);

 private:
  zcmn_mfal table_{};
  void* handle_ = nullptr;
};

}  // namespace vemo
