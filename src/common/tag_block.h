#pragma once

#include <cstdint>

#include "common/bytes.h"
#include "common/memory.h"
#include "vemo/tags.h"

namespace vemo {

// A zcmn_tag_block that owns its texts and pictures.
class TagBlock : public zcmn_tag_block {
 public:
  TagBlock() : zcmn_tag_block() {}
  TagBlock(const TagBlock&) = delete;
  TagBlock& operator=(const TagBlock&) = delete;
  ~TagBlock();

  // Replaces the text of one of the block's slots with a copy of `text` and two zero bytes, which the length
  // does not count. Without memory the slot stays as it was.
  static bool set_text(zcmn_tag_text& slot, int32_t encoding, Bytes text);

  bool has_room_for_picture() const { return picture_count < ZCMN_MAX_PICTURES; }
  // All three return false when the picture could not be kept.
  bool add_picture(Buffer<uint8_t> picture, int32_t kind);
  bool add_picture(Bytes picture, int32_t kind);
  // Without a copy: the caller keeps the memory for as long as the block, so that a cover is not held twice.
  bool add_borrowed_picture(Bytes picture, int32_t kind);

 private:
  bool add_record(uint8_t* data, size_t size, int32_t kind);

  uint32_t borrowed_pictures_ = 0;  // bit i for pictures[i]
};

// The kind of a picture, by its first bytes.
int32_t picture_kind(Bytes picture);

}  // namespace vemo
