// The handles of the writer, and the boxes at the top of its file: ftyp, wide, mdat and moov.
#pragma once

#include <cstdint>

#include "common/file.h"
#include "common/handle.h"
#include "common/memory.h"
#include "mp4/writer/track_writer.h"
#include "vemo/mp4_writer.h"

// The index comes first, so that the reader does not take this for its stream, which has the same magic word.
struct zmp4fms_ctx {
  static constexpr uint32_t valid_magic = vemo::magic_word("MP4S");

  uint32_t id() const { return index + 1; }

  uint32_t index = 0;
  uint32_t magic = valid_magic;
  vemo::mp4::TrackWriter writer;
};

struct zmp4fm_ctx : vemo::Handle<vemo::magic_word("MP4M")> {
  vemo::File file;
  int64_t media_data_start = 0;  // of the box
  int32_t rotation = 0;
  vemo::Vector<vemo::Owned<zmp4fms_ctx>> tracks;
};

namespace vemo::mp4 {

// The size of the movie box as the tables stand, and the box. Tracks without samples are left out.
uint64_t movie_box_size(const zmp4fm_ctx& writer);
[[nodiscard]] bool zmp4fm_atom_moov(File& file, const zmp4fm_ctx& writer);

}  // namespace vemo::mp4
