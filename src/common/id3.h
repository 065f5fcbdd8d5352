// ID3 tags, versions 1, 1.1 and 2.2 to 2.4, as they stand in MP3 files and in the ID32 box of MP4 files.
//
// A text goes only into an empty slot, and of several values only the first. Unsynchronisation, extended
// headers and the group bytes and data lengths of frames are undone; compressed and encrypted frames are
// passed over. A year is the first four digits of its frame. A damaged tag yields what stands before the
// damage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/buffered_file.h"
#include "common/bytes.h"
#include "common/tag_block.h"

namespace vemo::id3 {

// Where the containers differ. The defaults are those of MP3 files.
struct Rules {
  bool later_numbers_win = true;  // else a number is stored only while it is 0
  bool reads_author = true;
};

// Both parse the ID3v2 tag that starts with the first byte, which is taken to be the I of "ID3". They return
// false for a major version other than 2, 3 and 4.
bool parse_v2(Bytes tag, TagBlock& tags, const Rules& rules);
// Holds one frame in memory at a time, or the whole tag when it is unsynchronised before version 2.4. Leaves
// the file after the tag, or after the version that it refused.
bool parse_v2(BufferedFile& file, TagBlock& tags);

inline constexpr size_t v1_size = 128;

// False when `block` is no ID3v1 tag. Only numbers that are still 0 are filled.
bool parse_v1(Bytes block, TagBlock& tags);

// Stores the name that ID3v1 gives to genre `number`, counted from 0, if there is one and the slot is empty.
void set_genre(TagBlock& tags, uint32_t number);

}  // namespace vemo::id3
