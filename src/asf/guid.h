// GUIDs, and the objects that they introduce.
#pragma once

#include <cstdint>

#include "common/bytes.h"
#include "vemo/asf.h"

namespace vemo::asf {

inline uint16_t get_wle(const uint8_t* bytes) { return load_le<uint16_t>(bytes); }
inline uint32_t get_dwle(const uint8_t* bytes) { return load_le<uint32_t>(bytes); }
inline uint64_t get_qwle(const uint8_t* bytes) { return load_le<uint64_t>(bytes); }

class Guid {
 public:
  static constexpr size_t size = 16;

  explicit Guid(const uint8_t* bytes) { zwmf_get_guid(&fields_, bytes); }
  explicit Guid(ByteReader& reader) {
    if (const Bytes bytes = reader.bytes(size); reader.ok()) zwmf_get_guid(&fields_, bytes.data());
  }

  // `known` is one of the ZWMF_GUID tables.
  bool is(const uint8_t* known) const {
    const Guid other(known);
    return zwmf_cmp_guid(&fields_, &other.fields_) != 0;
  }

 private:
  zwmf_guid fields_{};
};

// What every object starts with.
struct ObjectHeader {
  static constexpr size_t length = 24;

  explicit ObjectHeader(const uint8_t* bytes) : guid(bytes), size(get_qwle(bytes + Guid::size)) {}

  bool is_sound() const { return size >= length; }
  uint64_t body_size() const { return size - length; }

  Guid guid;
  uint64_t size;  // with this header
};

}  // namespace vemo::asf
