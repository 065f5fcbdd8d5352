/*
 * Sizes and writes box headers. Both go through box_size, so the size in a header agrees with what
 * a parent box has counted. Callers pass the bare payload size; the user type and the version word
 * are added here.
 */
#include "mp4/writer/box_header.h"

namespace vemo::mp4 {

uint64_t zmp4fm_atom_size(uint64_t payload_size) {
  const uint64_t size = payload_size + box_header_size;
  // The longer header counts too: a sum of UINT32_MAX + 1 becomes UINT32_MAX + 9.
  return size > UINT32_MAX ? size + sizeof(uint64_t) : size;
}

uint64_t zmp4fm_atomf_size(uint64_t payload_size) {
  return zmp4fm_atom_size(payload_size + sizeof(uint32_t));
}

uint64_t box_size(const BoxType& type, uint64_t payload_size) {
  if (type.code == fourcc("uuid")) payload_size += type.usertype.size();
  return type.version_and_flags ? zmp4fm_atomf_size(payload_size) : zmp4fm_atom_size(payload_size);
}

bool zmp4fm_atom_header(File& file, const BoxType& type, uint64_t payload_size) {
  const uint64_t size = box_size(type, payload_size);
  const bool is_large = size > UINT32_MAX;
  // In a large box this word holds only a marker, and the real size follows the type.
  return write_big_endian(file, is_large ? size_is_large : static_cast<uint32_t>(size)) &&
         write_big_endian(file, byte_swap(type.code.value)) && (!is_large || write_big_endian(file, size)) &&
         (type.code != fourcc("uuid") || file.write(type.usertype)) &&
         (!type.version_and_flags || write_big_endian(file, *type.version_and_flags));
}

}  // namespace vemo::mp4
