// Codes that both the reader and the writer know.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "common/bytes.h"

namespace vemo::mp4 {

// A four-character code in a table, written as its text.
struct Code {
  constexpr Code(const char (&text)[5]) : value(fourcc(text)) {}
  constexpr Code(int format_tag) : value(format_tag) {}
  constexpr operator uint32_t() const { return value; }
  uint32_t value;
};

constexpr bool is_one_of(uint32_t code, std::initializer_list<Code> codes) {
  return std::any_of(codes.begin(), codes.end(), [code](Code listed) { return listed.value == code; });
}

namespace handler {
inline constexpr uint32_t sound = fourcc("soun");
inline constexpr uint32_t video = fourcc("vide");
inline constexpr uint32_t text = fourcc("text");
inline constexpr uint32_t subtitle = fourcc("sbtl");
}  // namespace handler

// ISO/IEC 14496-1, 7.2.2.1.
namespace descriptor {
enum Tag : uint8_t {
  elementary_stream = 3,
  decoder_config = 4,
  decoder_specific_info = 5,
  sync_layer_config = 6
};
}

// objectTypeIndication: ISO/IEC 14496-1, 7.2.6.6.2.
namespace object_type {
enum Indication : uint8_t {
  mpeg4_visual = 0x20,
  avc = 0x21,
  mpeg4_audio = 0x40,
  mpeg2_aac_main = 0x66,
  mpeg2_aac_lc = 0x67,
  mpeg2_aac_ssr = 0x68,
  mpeg2_audio = 0x69,
  mpeg1_audio = 0x6B,
  qcelp = 0xE1,
};
}

inline constexpr int box_header_size = 8;
inline constexpr int version_and_flags_size = 4;
inline constexpr uint32_t size_is_large = 1;  // in a size field: a 64-bit size follows the type

inline constexpr std::array<uint8_t, 4> start_code = {0, 0, 0, 1};

// The entries a, b, c and d of a track's matrix, in 16.16, that turn the picture clockwise.
struct Rotation {
  int degrees;
  std::array<int32_t, 4> abcd;
};

inline constexpr int32_t unity = 0x10000;
inline constexpr Rotation rotations[] = {{0, {unity, 0, 0, unity}},
                                         {90, {0, unity, -unity, 0}},
                                         {180, {-unity, 0, 0, -unity}},
                                         {270, {0, -unity, unity, 0}}};

}  // namespace vemo::mp4
