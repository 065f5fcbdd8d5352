/*
 * Wraps the C reading interface for tests: AacReader opens bytes in memory on construction, and
 * its methods leave the results of the last call in public fields. A failed open shows in `error`.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "common/handle.h"
#include "support/aac_streams.h"
#include "support/memory_file.h"
#include "vemo/aacfile.h"

namespace vemo::test {

// 1024 samples in units of 100 ns: 1024 * 10,000,000 / 44,100, rounded down.
inline constexpr int64_t block_ticks = 232'199;  // at 44,100 Hz

// A reader on bytes in memory.
struct AacReader {
  explicit AacReader(Bytes bytes, int64_t hint = ZAACFD_SCAN_ALL)
      : file(bytes), handle(zaacfd_create(file.table(), &hint, &info, &error)) {}

  int read() {
    // Grows to the largest frame for the call, then shrinks to what was delivered, or to nothing
    // on failure.
    block.resize(ZAACFD_MAX_FRAME_BYTES);
    const int result = zaacfd_get_frm(handle.get(), block.data(), block.size(), &length, &start, &end);
    block.resize(result == ZAACFD_OK ? length : 0);
    return result;
  }

  Blocks read_all() {
    Blocks blocks;
    while (read() == ZAACFD_OK) blocks.push_back(block);
    return blocks;
  }

  int query() { return zaacfd_get_frm(handle.get(), nullptr, 0, &length, &start, &end); }

  // Reads into `size` bytes of a guarded buffer, and expects the guard untouched.
  int read_into(uint32_t size) {
    constexpr uint8_t guard = 0xA5;
    block.assign(ZAACFD_MAX_FRAME_BYTES, guard);
    const int result = zaacfd_get_frm(handle.get(), block.data(), size, &length, &start, &end);
    EXPECT_TRUE(std::all_of(block.begin() + std::min<uint32_t>(size, length), block.end(),
                            [](uint8_t byte) { return byte == guard; }));
    return result;
  }
  int seek(int64_t target) { return zaacfd_seek(handle.get(), &target, &reached); }

  // The order matters: zaacfd_create fills `info` and `error`, so both must be initialised before
  // `handle`, which is also destroyed before `file`.
  MemoryFile file;
  zaacfd_info info{};
  int32_t error = 1;
  Scoped<zaacfd_ctx, zaacfd_delete> handle;

  ByteVector block;
  uint32_t length = 0;
  int64_t start = -1;
  int64_t end = -1;
  int64_t reached = -1;
};

}  // namespace vemo::test
