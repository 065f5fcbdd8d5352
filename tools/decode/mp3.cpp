/*
 * Reads a bare MPEG audio stream frame by frame and feeds it to the decoding shared with MP4
 * tracks, returning false when no reader can be created.
 */
#include "job.h"
#include "mpeg_audio_output.h"
#include "vemo/mp3file.h"

namespace vemo::tool {

bool decode_mp3(Job& job) {
  constexpr int64_t no_duration_hint = 0;
  zmp123fd_info info = {};
  const auto reader = own(zmp123fd_create(&job.file, &no_duration_hint, &info, nullptr), zmp123fd_delete);
  const auto read = [&](auto... arguments) { return zmp123fd_get_frm(reader.get(), arguments...); };
  return reader && decode_mpeg_audio_frames(job, read);
}

}  // namespace vemo::tool
