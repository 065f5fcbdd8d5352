// Writes plain structures to a file by a description of their fields, without the compiler's padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "common/file.h"

namespace vemo::mp4 {

// Adjacent elements of one size.
struct FieldRow {
  size_t offset;
  uint8_t element_size;  // 1, 2, 4 or 8
  bool is_big_endian;    // in the file
  size_t count;
};

using zmp4f_rawstruct = std::span<const FieldRow>;

// The row of the big-endian members from `first` to `last`, numbers or arrays, whose elements have one size.
#define VEMO_FIELDS(Type, first, last)                                                       \
  ::vemo::mp4::field_row<decltype(Type::first), decltype(Type::last)>(offsetof(Type, first), \
                                                                      offsetof(Type, last))
#define VEMO_FIELD(Type, member) VEMO_FIELDS(Type, member, member)

template <typename First, typename Last>
constexpr FieldRow field_row(size_t first_offset, size_t last_offset) {
  constexpr size_t size = sizeof(std::remove_extent_t<First>);
  static_assert(size == sizeof(std::remove_extent_t<Last>));
  return {first_offset, size, true, (last_offset + sizeof(Last) - first_offset) / size};
}

inline constexpr size_t max_structure_size = 128;

size_t zmp4f_rawstruct_size(zmp4f_rawstruct layout);
// Converts the fields in place, from the host's byte order to the file's.
void zmp4f_rawstruct_bigend(void* structure, zmp4f_rawstruct layout);
// Packs the fields as they are. Returns the position behind them.
uint8_t* zmp4f_rawstruct_mwrite(uint8_t* out, const void* structure, zmp4f_rawstruct layout);
[[nodiscard]] bool zmp4f_rawstruct_fwrite(File& file, const void* structure, zmp4f_rawstruct layout);

// Converts and writes a copy of the fields.
template <typename Fields>
[[nodiscard]] bool write_fields(File& file, Fields fields, zmp4f_rawstruct layout) {
  static_assert(sizeof fields <= max_structure_size);
  zmp4f_rawstruct_bigend(&fields, layout);
  return zmp4f_rawstruct_fwrite(file, &fields, layout);
}

}  // namespace vemo::mp4
