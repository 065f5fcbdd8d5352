/*
 * Fills the text slots and the picture list of a tag block and frees them with it. Texts are
 * copied; pictures are copied, taken over or borrowed, and all three ways end in add_record. A bit
 * mask remembers the borrowed ones, which the destructor must leave alone.
 */
#include "common/tag_block.h"

#include <algorithm>

namespace vemo {

TagBlock::~TagBlock() {
  for (zcmn_tag_text* slot :
       {&title, &artist, &album, &genre, &album_artist, &author, &composer, &lyricist, &date, &location}) {
    PlainHeap::release(slot->text);
  }
  for (int i = 0; i < picture_count; ++i) {
    if (!(borrowed_pictures_ >> i & 1)) PlainHeap::release(pictures[i].data);
  }
}

bool TagBlock::set_text(zcmn_tag_text& slot, int32_t encoding, Bytes text) {
  constexpr size_t terminator_size = 2;  // ends UTF-16 too
  Buffer<uint8_t> copy;
  if (!copy.allocate(uint64_t{text.size()} + terminator_size)) return false;
  // The old text is released only after the copy, so `text` may even point into it.
  std::copy(text.begin(), text.end(), copy.begin());
  PlainHeap::release(slot.text);
  slot = {encoding, static_cast<uint32_t>(text.size()), copy.release(), 0};
  return true;
}

bool TagBlock::add_record(uint8_t* data, size_t size, int32_t kind) {
  if (!has_room_for_picture()) return false;
  zcmn_tag_pic& record = pictures[picture_count++];
  record.size = static_cast<uint32_t>(size);
  record.data = data;
  record.kind = kind;
  return true;
}

bool TagBlock::add_picture(Buffer<uint8_t> picture, int32_t kind) {
  const size_t size = picture.size();
  // Room is tested before release(): if add_record refused afterwards, nobody would own the
  // memory.
  return has_room_for_picture() && add_record(picture.release(), size, kind);
}

bool TagBlock::add_borrowed_picture(Bytes picture, int32_t kind) {
  // The record's pointer is not const, but nobody writes through it.
  if (!add_record(const_cast<uint8_t*>(picture.data()), picture.size(), kind)) return false;
  // add_record has already raised the count, so the third picture sets bit 2.
  borrowed_pictures_ |= 1U << (picture_count - 1);
  return true;
}

bool TagBlock::add_picture(Bytes picture, int32_t kind) {
  Buffer<uint8_t> copy;
  // A full list is noticed before memory is spent on a copy.
  return has_room_for_picture() && copy.assign(picture) && add_picture(std::move(copy), kind);
}

int32_t picture_kind(Bytes picture) {
  if (has_text(picture, "BM")) return ZCMN_PICTURE_BMP;
  if (has_text(picture, "\xFF\xD8")) return ZCMN_PICTURE_JPEG;
  if (has_text(picture, "GIF")) return ZCMN_PICTURE_GIF;
  if (has_text(picture, "\x89PNG")) return ZCMN_PICTURE_PNG;
  return ZCMN_PICTURE_OTHER;
}

}  // namespace vemo
