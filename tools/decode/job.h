// What the formats of vemo-decode share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "vemo/codec.h"
#include "vemo/file_access.h"

namespace vemo::tool {

// Owns a handle of the library: `const auto reader = own(zwavd_create(...), zwavd_delete);`
template <typename T, typename Delete>
auto own(T* handle, Delete* delete_handle) {
  return std::unique_ptr<T, Delete*>(handle, delete_handle);
}

class Job {
 public:
  // What was asked for.
  zcmn_mfal file{};
  int bits = 16;
  bool sbr = false;
  std::FILE* output = nullptr;

  // What was written: the PCM of the first frame's rate and channels, up to the first frame that changes
  // either, since the raw output has no way to say so.
  int sample_rate = 0;
  int channels = 0;
  int64_t samples_per_channel = 0;
  int failures = 0;
  bool format_changed = false;

  // Reads frames to the end of the stream, or to a change of format, with `read(buffer, size, &length,
  // &start, &end)`, and hands each to `decode(zcmn_bs_buf&)`.
  template <typename Read, typename Decode>
  void for_each_frame(Read read, Decode decode) {
    constexpr int end_of_data = 1;
    for (;;) {
      uint32_t length = 0;
      int64_t start = 0;
      int64_t end = 0;
      const int result = read(frame_.get(), buffer_size, &length, &start, &end);
      if (result != 0 && result != end_of_data) {
        ++failures;
        return;
      }
      // Some readers deliver their last frame together with the end.
      zcmn_bs_buf frame = {frame_.get(), length, 0, 0};
      if (length > 0) decode(frame);
      if (result == end_of_data || format_changed) return;
    }
  }

  // A descriptor for a decoder to fill.
  zcmn_pcm_buf empty_pcm() {
    zcmn_pcm_buf pcm = {};
    pcm.data[0] = pcm_.get();
    return pcm;
  }

  // Takes the outcome of a decode call: counts a failure, notes a change of format, or writes the PCM at the
  // width asked for. Returns whether the PCM was taken.
  bool take(int result, bool has_pcm, const zcmn_pcm_buf& pcm);

 private:
  static constexpr uint32_t buffer_size = 4 << 20;

  // Not cleared, so that only the pages in use take memory.
  std::unique_ptr<uint8_t[]> frame_ = std::make_unique_for_overwrite<uint8_t[]>(buffer_size);
  std::unique_ptr<uint8_t[]> pcm_ = std::make_unique_for_overwrite<uint8_t[]>(buffer_size);
};

// Each decodes the first audio stream of its kind of file, and returns false when there is none that it can
// open.
bool decode_wav(Job& job);
bool decode_mp3(Job& job);
bool decode_aac(Job& job);
bool decode_flac(Job& job);
bool decode_wma(Job& job);
bool decode_mp4(Job& job);
bool decode_ogg(Job& job);

}  // namespace vemo::tool
