// The entries of `stsd`, each with the box that configures its decoder.
#pragma once

#include <cstdint>

#include "common/file.h"
#include "common/memory.h"
#include "mp4/writer/stream_params.h"

namespace vemo::mp4 {

struct Bitrates {
  uint32_t maximum;
  uint32_t average;
  uint32_t largest_sample;
};

struct SampleDescriptionEntry {
  const SampleFormat* format = nullptr;
  Vector<uint8_t> fields;
  Vector<uint8_t> configuration;  // the payload of its box
};

using SampleDescriptions = Vector<SampleDescriptionEntry>;

[[nodiscard]] bool zmp4fm_stsd_append(SampleDescriptions& list, const StreamParams& params,
                                      const Bitrates& rates);
// The size of the payload of `stsd`, and that payload.
uint64_t zmp4fm_stsd_size(const SampleDescriptions& list);
[[nodiscard]] bool zmp4fm_stsd_dump(File& file, const SampleDescriptions& list);

}  // namespace vemo::mp4
