// Tells from its first picture header whether a compressed video frame can be decoded on its own.

#include <optional>

#include "common/bytes.h"
#include "vemo/media_type.h"

namespace vemo {
namespace {

// What the header at a start code says; nothing when it is another header or is cut off. `code` begins with
// the two zero bytes and has at least four bytes.
using Verdict = std::optional<bool>;

constexpr int picture_start = 0x20;  // the six bits after the zero bytes
constexpr int extended_source_format = 7;

Verdict is_clear(Bytes code, size_t index, uint8_t mask) {
  if (index >= code.size()) return std::nullopt;
  return (code[index] & mask) == 0;
}

// ITU-T H.263, 5.1.3 and 5.1.4. MPEG-4's short header is the same without the extended picture type. Each
// mask covers a picture coding type, which is 0 for an intra picture.
Verdict h263_picture(Bytes code, bool has_extended_type) {
  constexpr uint8_t coding_type = 0x02;               // PTYPE bit 9
  constexpr uint8_t type_after_optional_part = 0x1C;  // of PLUSPTYPE, behind OPPTYPE
  constexpr uint8_t type_without_optional_part = 0x70;
  if (code.size() < 5) return std::nullopt;
  if ((code[3] & 3) != 0b10) return false;
  if ((code[4] >> 2 & 7) != extended_source_format) return is_clear(code, 4, coding_type);
  if (!has_extended_type || code.size() < 6) return std::nullopt;
  const int ufep = (code[4] & 3) << 1 | code[5] >> 7;
  return ufep == 1 ? is_clear(code, 7, type_after_optional_part)
                   : is_clear(code, 5, type_without_optional_part);
}

Verdict mpeg4_header(Bytes code) {
  constexpr uint8_t vop_start = 0xB6;
  constexpr uint8_t vop_coding_type = 0xC0;
  if (code[2] >> 2 == picture_start) return h263_picture(code, false);
  if (code[2] == 1 && code[3] == vop_start) return is_clear(code, 4, vop_coding_type);
  return std::nullopt;
}

Verdict h263_header(Bytes code) {
  constexpr int variant_picture_start = 0x21;
  if (code[2] >> 2 == picture_start) return h263_picture(code, true);
  if (code[2] >> 2 != variant_picture_start || code.size() < 5) return std::nullopt;
  const bool has_long_header = code[3] != 0 || (code[4] & 0x80) != 0;
  return is_clear(code, has_long_header ? 8 : 6, 0x60);
}

Verdict h264_header(Bytes code) {
  constexpr int non_idr_slice = 1;
  constexpr int idr_slice = 5;
  const int unit_type = code[3] & 0x1F;
  if (code[2] != 1 || (unit_type != idr_slice && unit_type != non_idr_slice)) return std::nullopt;
  return unit_type == idr_slice;
}

bool scan(Bytes frame, size_t minimum_size, Verdict (*judge)(Bytes)) {
  if (frame.size() < minimum_size) return false;
  for (; frame.size() >= 4; frame = frame.subspan(1)) {
    if (frame[0] != 0 || frame[1] != 0) continue;
    if (const Verdict verdict = judge(frame)) return *verdict;
  }
  return false;
}

}  // namespace
}  // namespace vemo

using namespace vemo;

int zcmn_is_vkeyfrm(zcmn_mt type, const uint8_t* frame, int32_t size) {
  if (!frame || size < 1) return 0;
  const Bytes bytes(frame, size);
  switch (type) {
    case ZCMN_MT_MPEG4: return scan(bytes, 5, mpeg4_header);
    case ZCMN_MT_H263:
    case ZCMN_MT_H263_VARIANT: return scan(bytes, 7, h263_header);
    case ZCMN_MT_H264: return scan(bytes, 4, h264_header);
    case ZCMN_MT_WMV1:
    case ZCMN_MT_DIV3: return (frame[0] & 0xC0) == 0;
    case ZCMN_MT_WMV2: return (frame[0] & 0x80) == 0;
    default: return 0;
  }
}
