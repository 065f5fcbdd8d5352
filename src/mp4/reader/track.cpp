/*
 * Copies a track for a stream, maps handler types to stream kinds and hands out the decoder
 * configuration.
 */
#include "mp4/reader/track.h"

#include <algorithm>

namespace vemo::mp4 {

bool zmp4fd_track::copy_from(const zmp4fd_track& other) {
  // The plain facts are assigned as a whole. The members below report failure, and the first one
  // to fail leaves the copy incomplete.
  static_cast<TrackFacts&>(*this) = other;
  return configuration.assign(other.configuration) && sync_samples.assign(other.sync_samples) &&
         segments.copy_from(other.segments) && random_access.copy_from(other.random_access);
}

int32_t zmp4fd_track::kind() const { return kind_of_handler(handler); }

int32_t kind_of_handler(uint32_t type) {
  switch (type) {
    case handler::sound: return ZCMN_STREAM_AUDIO;
    case handler::video: return ZCMN_STREAM_VIDEO;
    case handler::text:
    case handler::subtitle: return ZMP4FD_STREAM_TEXT;
    default: return ZCMN_STREAM_OTHER;
  }
}

uint32_t zmp4fd_copy_dec_config(const zmp4fd_track& track, uint8_t* buffer) {
  const Bytes configuration = track.configuration;
  if (configuration.empty()) return 0;
  const std::optional<FramePackingUnit>& packing = track.description.frame_packing;
  const Bytes extra = packing ? Bytes(*packing) : Bytes();
  // Without a buffer only the length is returned, so a caller can ask first and then provide the
  // room: 40 bytes of configuration with a packing unit need 54.
  if (buffer) {
    buffer = std::copy(configuration.begin(), configuration.end(), buffer);
    std::copy(extra.begin(), extra.end(), buffer);
  }
  return configuration.size() + extra.size();
}

}  // namespace vemo::mp4
