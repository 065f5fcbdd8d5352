// The parts of the format that both the reader and the decoder parse (RFC 9639, sections 8.1 and 9.1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/bytes.h"

namespace vemo::flac {

inline constexpr std::string_view stream_marker = "fLaC";

struct BlockHeader {
  static constexpr size_t size = 4;
  static constexpr uint32_t stream_info_type = 0;
  static constexpr uint32_t forbidden_type = 127;

  explicit BlockHeader(uint32_t word)
      : is_last(word >> 31), type(word >> 24 & 0x7F), length(word & 0xFFFFFF) {}

  bool is_last;
  uint32_t type;
  uint32_t length;
};

// The first four bytes of a frame header.
class FrameCodes {
 public:
  static constexpr size_t size = 4;
  static constexpr uint32_t first_stereo_assignment = 8;  // left/side; then right/side and mid/side
  static constexpr uint32_t first_explicit_rate = 12;

  explicit FrameCodes(uint32_t word = 0) : word_(word) {}

  // The sync code, and no reserved value. 32-bit samples count as one.
  bool is_sync() const {
    return (word_ & 0xFFFE0001) == 0xFFF80000 && block_size_code() != 0 && rate_code() != 15 &&
           assignment() <= 10 && bits_code() != 3 && bits_code() != 7;
  }

  bool has_variable_block_size() const { return word_ >> 16 & 1; }
  uint32_t block_size_code() const { return word_ >> 12 & 15; }
  uint32_t rate_code() const { return word_ >> 8 & 15; }
  uint32_t assignment() const { return word_ >> 4 & 15; }
  uint32_t bits_code() const { return word_ >> 1 & 7; }
  int channels() const { return assignment() < first_stereo_assignment ? assignment() + 1 : 2; }

 private:
  uint32_t word_;
};

// The 6-bit type of a subframe (RFC 9639, section 9.2.1). FIXED and LPC types carry the predictor's order.
struct SubframeType {
  static constexpr uint32_t constant = 0;
  static constexpr uint32_t verbatim = 1;
  static constexpr uint32_t first_fixed = 8;  // order 0; up to 15, of which orders above 4 are reserved
  static constexpr uint32_t first_lpc = 32;   // order 1; up to 63, order 32

  // Whether the type lies in the range of a kind. Reserved FIXED orders do; the reserved ranges 2..7 and
  // 16..31, and types with the padding bit above them, do not.
  static bool has_kind(uint32_t type) {
    return type <= verbatim || (type >= first_fixed && type < 2 * first_fixed) ||
           (type >= first_lpc && type < 2 * first_lpc);
  }
};

// A frame header as it stands, before STREAMINFO fills its gaps.
struct CodedHeader {
  static constexpr size_t max_size = 16;

  FrameCodes codes;
  uint64_t number = 0;  // of the frame, or of its first sample
  uint32_t block_size = 0;
  uint32_t sample_rate = 0;  // 0 with rate code 0
  size_t size = 0;
};

enum class CodedNumber { frame, sample };  // of up to 31 or 36 bits

// `bytes` starts with a sync. Returns ZFLACD_OK, _INVALID, _CUT_SHORT or _BAD_CRC.
int parse_coded_header(Bytes bytes, CodedNumber number, CodedHeader& header);

// The first offset from `from` on at which four bytes are a sync.
std::optional<size_t> find_sync(Bytes bytes, size_t from = 0);

}  // namespace vemo::flac
