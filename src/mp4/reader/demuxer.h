// The demuxer handle: all that one walk over the file has found.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/handle.h"
#include "common/memory.h"
#include "mp4/reader/metadata.h"
#include "mp4/reader/track.h"
#include "vemo/mp4.h"

struct zmp4fd_ctx : vemo::Handle<vemo::magic_word("MP4F")> {
  const vemo::mp4::zmp4fd_track* find_track(int32_t index) const {
    return static_cast<uint32_t>(index) < tracks.size() ? &tracks[index] : nullptr;
  }

  int32_t count_tracks(int32_t kind) const {
    return std::count_if(tracks.begin(), tracks.end(),
                         [kind](const auto& track) { return track.kind() == kind; });
  }

  bool is_fragmented() const { return brand != ZMP4FD_BRAND_PLAIN; }

  zcmn_mfal table{};
  int32_t brand = ZMP4FD_BRAND_PLAIN;
  vemo::Vector<vemo::mp4::zmp4fd_track> tracks;
  vemo::mp4::Metadata metadata;
  zmp4fd_protection_header protection{};
  vemo::Buffer<uint8_t> protection_data;
};

namespace vemo::mp4 {

// Fills a new demuxer, which has its table, and `info`. Returns a ZMP4FD_ code.
int read_movie(zmp4fd_ctx& demuxer, zmp4fd_file_info& info);

}  // namespace vemo::mp4
