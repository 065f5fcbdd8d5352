/*
 * Finds the first audio track of an MP4 file and sends its frames to the MPEG audio or the AAC
 * decoding, whichever fits the track's format; another format gives false.
 */
#include "vemo/mp4.h"

#include <algorithm>
#include <vector>

#include "aac_output.h"
#include "job.h"
#include "mpeg_audio_output.h"

namespace vemo::tool {

bool decode_mp4(Job& job) {
  zmp4fd_file_info info = {};
  const auto file = own(zmp4fd_create(&job.file, 0, &info, nullptr), zmp4fd_delete);
  const auto track = std::ranges::find(info.kinds, ZCMN_STREAM_AUDIO) - info.kinds;
  const auto stream = own(zmp4fds_open(file.get(), static_cast<int32_t>(track), nullptr), zmp4fds_close);
  zmp4fds_aud_info audio = {};
  if (zmp4fds_get_info_aud(stream.get(), &audio) != ZMP4FD_OK) return false;

  const auto read = [&](auto... arguments) { return zmp4fds_get_frm(stream.get(), arguments...); };
  if (audio.format == ZCMN_FORMAT_MP3) return decode_mpeg_audio_frames(job, read);
  if (audio.format != ZCMN_FORMAT_AAC) return false;
  uint32_t length = 0;
  // The call without a buffer asks for the size, the second one fills it. If the second fails,
  // length becomes 0 and the AAC decoder gets an empty configuration.
  zmp4fds_get_format(stream.get(), nullptr, &length);
  std::vector<uint8_t> config(length);
  if (length > 0 && zmp4fds_get_format(stream.get(), config.data(), &length) != ZMP4FD_OK) length = 0;
  return decode_aac_blocks(job, audio.sample_rate, config.data(), length, read);
}

}  // namespace vemo::tool
