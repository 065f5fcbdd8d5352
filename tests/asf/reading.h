// The reader, as its tests drive it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "common/handle.h"
#include "common/units.h"
#include "support/fixtures.h"
#include "vemo/asf.h"

namespace vemo::test {

// Turns milliseconds into the ticks that the interface uses for times.
inline constexpr int64_t ms = ticks_per_millisecond;

struct Object {
  int64_t time;
  ByteVector bytes;

  bool operator==(const Object&) const = default;
  friend void PrintTo(const Object& object, std::ostream* out) {
    *out << object.bytes.size() << " bytes at " << object.time;
  }
};

using Objects = std::vector<Object>;

struct Demuxer {
  // info and error are declared before handle, so their initializers have run by the time
  // zwmfd_create fills them. Declared after it, they would overwrite its results.
  explicit Demuxer(const zcmn_mfal* table) : handle(zwmfd_create(table, nullptr, &info, &error)) {}

  zwmfds_aud_info audio(int index = 0) const {
    zwmfds_aud_info audio_info{};
    EXPECT_EQ(zwmfd_get_info_aud(handle.get(), index, &audio_info), ZWMF_OK);
    return audio_info;
  }

  zwmfd_file_info info{};
  int32_t error = 1;
  Scoped<zwmfd_ctx, zwmfd_delete> handle;
};

struct StreamReader {
  explicit StreamReader(const zcmn_mfal* table, int index = 0)
      : demuxer(table), handle(zwmfds_open(demuxer.handle.get(), index, nullptr)) {}

  std::optional<Object> next() {
    uint32_t length = 0;
    int64_t time = -1;
    result = zwmfds_get_frm(handle, buffer.data(), buffer.size(), &length, &time, &end, &sample_info);
    // The end and a failure look alike to the caller, who must check result to tell them apart.
    if (result != ZWMF_OK) return std::nullopt;
    return Object{time, ByteVector(buffer.begin(), buffer.begin() + length)};
  }

  Objects rest() {
    Objects objects;
    while (std::optional<Object> object = next()) objects.push_back(std::move(*object));
    return objects;
  }

  // The time reached, or -1.
  int64_t seek(std::optional<int64_t> target, int mode = ZWMF_SEEK_TIME) {
    int64_t reached = -1;
    // Without a target the reader gets a null pointer, not a time of 0.
    result = zwmfds_seek(handle, target ? &*target : nullptr, &reached, mode);
    return result == ZWMF_OK ? reached : -1;
  }

  Demuxer demuxer;
  zwmfds_ctx* handle;
  // 128 KiB; tests shrink it to provoke ZWMF_TOO_SMALL.
  ByteVector buffer = ByteVector(1 << 17);
  int result = ZWMF_OK;  // of the last call
  int64_t end = 0;
  zwmfds_sample_info sample_info{};
};

}  // namespace vemo::test
