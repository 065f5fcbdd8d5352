// The header objects that describe streams. Each parser takes the object's body, and returns false when that
// is malformed or memory runs out.
#pragma once

#include <array>
#include <cstdint>

#include "asf/description.h"
#include "common/bytes.h"

namespace vemo::asf {

bool parse_stream_properties(ByteReader body, Description& file);

// What the Header Extension adds to the streams. It may come before or after them, so it is collected first.
class StreamExtensions {
 public:
  // May add a stream to `file`.
  bool parse_properties(ByteReader body, Description& file);
  bool parse_language_list(ByteReader body);
  void apply_to(Description& file);

 private:
  static constexpr size_t max_languages = 32;

  Vector<ExtendedProperties> properties_;
  std::array<uint32_t, max_languages> languages_{};
  size_t language_count_ = 0;
};

}  // namespace vemo::asf
