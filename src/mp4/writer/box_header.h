// The header of a box (ISO/IEC 14496-12, 4.2). A box above 4 GiB gets a 64-bit size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/file.h"
#include "mp4/codes.h"

namespace vemo::mp4 {

struct BoxType {
  Code code;
  std::optional<uint32_t> version_and_flags{};  // of a full box; the version is the high byte
  std::array<uint8_t, 16> usertype{};           // of a "uuid" box
};

// The size of a plain and of a full box with this payload.
uint64_t zmp4fm_atom_size(uint64_t payload_size);
uint64_t zmp4fm_atomf_size(uint64_t payload_size);
uint64_t box_size(const BoxType& type, uint64_t payload_size);

[[nodiscard]] bool zmp4fm_atom_header(File& file, const BoxType& type, uint64_t payload_size);

template <typename Number>
[[nodiscard]] bool write_big_endian(File& file, Number number) {
  std::array<uint8_t, sizeof number> bytes;
  store_be(bytes.data(), number);
  return file.write(bytes);
}

}  // namespace vemo::mp4
