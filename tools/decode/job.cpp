/*
 * Checks the outcome of each decode call, fixes the output format at the first PCM, and writes
 * samples at the requested width while keeping count.
 */
#include "job.h"

#include <algorithm>
#include <span>

namespace vemo::tool {
namespace {

// Drops the low bytes of each sample, or adds zeros below it.
std::vector<uint8_t> with_width(std::span<const uint8_t> pcm, size_t from, size_t to) {
  const size_t count = pcm.size() / from;
  const size_t kept = std::min(from, to);
  std::vector<uint8_t> converted(count * to);
  // Copies the high bytes of little-endian samples: from 3 bytes to 2 it drops byte 0, and from 2
  // to 3 it leaves byte 0 zero.
  for (size_t i = 1; i <= count; ++i) std::copy_n(&pcm[i * from - kept], kept, &converted[i * to - kept]);
  return converted;
}

}  // namespace

bool Job::take(int result, bool has_pcm, const zcmn_pcm_buf& pcm) {
  if (result != 0) {
    ++failures;
    return false;
  }
  if (!has_pcm) return true;
  const int width = (pcm.bits + 7) / 8;
  if (pcm.bytes[0] == 0 || width < 1 || pcm.channels < 1) {
    ++failures;
    return true;
  }

  if (sample_rate == 0) {
    sample_rate = pcm.sample_rate;
    channels = pcm.channels;
  } else if (pcm.sample_rate != sample_rate || pcm.channels != channels) {
    // Makes for_each_frame stop after this frame.
    format_changed = true;
    return false;
  }

  std::span<const uint8_t> bytes(static_cast<const uint8_t*>(pcm.data[0]), pcm.bytes[0]);
  // Declared outside the branch because `bytes` may point into it until the write.
  std::vector<uint8_t> converted;
  if (width != bits / 8) bytes = converted = with_width(bytes, width, bits / 8);
  std::fwrite(bytes.data(), 1, bytes.size(), output);
  samples_per_channel += pcm.bytes[0] / width / channels;
  return true;
}

}  // namespace vemo::tool
