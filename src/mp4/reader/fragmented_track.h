// Reading a track whose samples are described fragment by fragment.
#pragma once

#include <cstdint>

#include "mp4/reader/fragment.h"
#include "mp4/reader/sample_data.h"

namespace vemo::mp4 {

// The current sample.
struct FragmentPosition {
  Fragment fragment;
  uint32_t part = 0;
  uint32_t run = 0;
  uint32_t sample_in_part = 0;
  uint32_t sample_in_run = 0;

  SampleExtent extent;
  uint64_t decode_time = 0;  // in the track's timescale, from its first sample
  uint32_t duration = 0;
};

struct FragmentState {
  FragmentPosition position;
  int64_t file_size = 0;
  uint64_t time_origin = 0;  // the time that the file gives the first sample
};

// Goes to the first sample of the track.
[[nodiscard]] bool zmp4fds_start_piff(zmp4fds_ctx& stream);

// Goes to the first sample of the track's first fragment from `position` on. The decode time runs on. A
// failure changes nothing.
[[nodiscard]] bool zmp4fds_get_moof(zmp4fds_ctx& stream, int64_t position);

// Prepares the current sample. False when the fragment has none left.
[[nodiscard]] bool zmp4fds_get_sample(zmp4fds_ctx& stream);
// The same, going on to later fragments. False at the end of the track.
[[nodiscard]] bool prepare_fragment_sample(zmp4fds_ctx& stream);
// Moves from a prepared sample to the next.
void pass_fragment_sample(zmp4fds_ctx& stream);

int zmp4fds_get_frm_piff(zmp4fds_ctx& stream, const SampleRequest& request);

}  // namespace vemo::mp4
