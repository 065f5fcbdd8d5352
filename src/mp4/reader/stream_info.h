// The public descriptions of a track.
#pragma once

#include "mp4/reader/track.h"

namespace vemo::mp4 {

// The labels point into `track`.
zmp4fds_aud_info zmp4fd_build_aud_info(const zmp4fd_track& track);
zmp4fds_vid_info build_video_info(const zmp4fd_track& track);
zmp4fds_txt_info build_text_info(const zmp4fd_track& track);

}  // namespace vemo::mp4
