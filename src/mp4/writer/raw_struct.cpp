/*
 * Walks a table of field rows over a plain structure and, element by element, either converts it
 * in place or copies it to a packed buffer, so a structure has to be converted before it is packed
 * or written.
 */
#include "mp4/writer/raw_struct.h"

#include <algorithm>
#include <array>

#include "mp4/conversions.h"

namespace vemo::mp4 {
namespace {

// Calls visit(offset, row) for each element, in the order of the file.
template <typename Visit>
void zmp4f_rawstruct_iter(zmp4f_rawstruct layout, Visit visit) {
  for (const FieldRow& row : layout) {
    for (size_t i = 0; i < row.count; ++i) visit(row.offset + i * row.element_size, row);
  }
}

void zmp4f_rawstruct_conv(uint8_t* element, const FieldRow& row) {
  if (row.is_big_endian) zmp4f_conv_int(element, row.element_size);
}

}  // namespace

size_t zmp4f_rawstruct_size(zmp4f_rawstruct layout) {
  size_t size = 0;
  for (const FieldRow& row : layout) size += row.count * row.element_size;
  return size;
}

void zmp4f_rawstruct_bigend(void* structure, zmp4f_rawstruct layout) {
  zmp4f_rawstruct_iter(layout, [&](size_t offset, const FieldRow& row) {
    zmp4f_rawstruct_conv(static_cast<uint8_t*>(structure) + offset, row);
  });
}

uint8_t* zmp4f_rawstruct_mwrite(uint8_t* out, const void* structure, zmp4f_rawstruct layout) {
  // `out` is captured by reference, so each copy moves it on, and gaps between the rows take up no
  // room in the output.
  zmp4f_rawstruct_iter(layout, [&](size_t offset, const FieldRow& row) {
    out = std::copy_n(static_cast<const uint8_t*>(structure) + offset, row.element_size, out);
  });
  return out;
}

bool zmp4f_rawstruct_fwrite(File& file, const void* structure, zmp4f_rawstruct layout) {
  std::array<uint8_t, max_structure_size> packed;
  // The packing has no bound of its own, so the size is checked before the first byte is copied.
  if (zmp4f_rawstruct_size(layout) > packed.size()) return false;
  return file.write({packed.data(), zmp4f_rawstruct_mwrite(packed.data(), structure, layout)});
}

}  // namespace vemo::mp4
