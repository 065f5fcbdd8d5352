// The parts of the format that both the reader and the decoder parse (RFC 9639, sections 8.1 and 9.1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/bytes.h"

namespace vemo::flac {

inline constexpr std::string_view stream_marker = "fLaC";

// A metadata block's header: the last-block flag, a 7-bit type and a 24-bit length, in a big-endian word.
struct BlockHeader {
  static constexpr size_t size = 4;
  static constexpr uint32_t stream_info_type = 0;
  static constexpr uint32_t forbidden_type = 127;
  static constexpr int last_flag_shift = 31;
  static constexpr int type_shift = 24;
  static constexpr uint32_t type_mask = 0x7F;
  static constexpr uint32_t length_mask = 0xFFFFFF;

  explicit BlockHeader(uint32_t word)
      : is_last(word >> last_flag_shift), type(word >> type_shift & type_mask), length(word & length_mask) {}

  bool is_last;
  uint32_t type;
  uint32_t length;
};

// The first four bytes of a frame header, as a big-endian word: the 14-bit sync code, a reserved bit, the
// blocking strategy, four bits each of block size, sample rate and channel assignment, three of sample size
// and a reserved bit.
class FrameCodes {
 public:
  static constexpr size_t size = 4;
  static constexpr uint32_t sync_mask = 0xFFFE0001;  // the sync code and both reserved bits
  static constexpr uint32_t sync_code = 0xFFF80000;

  static constexpr uint32_t reserved_block_size = 0;
  static constexpr uint32_t block_size_in_8_bits = 6;  // the size less one follows the coded number
  static constexpr uint32_t block_size_in_16_bits = 7;

  static constexpr uint32_t rate_in_khz = 12;  // in 8 bits after the block size
  static constexpr uint32_t rate_in_hz = 13;   // in 16 bits
  static constexpr uint32_t rate_in_tens_of_hz = 14;
  static constexpr uint32_t first_explicit_rate = rate_in_khz;
  static constexpr uint32_t forbidden_rate = 15;

  static constexpr uint32_t first_stereo_assignment = 8;  // left/side; then right/side and mid/side
  static constexpr uint32_t last_assignment = 10;         // the others are reserved

  static constexpr uint32_t reserved_bits_code = 3;
  static constexpr uint32_t bits_code_32 = 7;  // reserved before RFC 9639

  explicit FrameCodes(uint32_t word = 0) : word_(word) {}

  // The sync code, and no reserved value. 32-bit samples count as one.
  bool is_sync() const {
    return (word_ & sync_mask) == sync_code && block_size_code() != reserved_block_size &&
           rate_code() != forbidden_rate && assignment() <= last_assignment &&
           bits_code() != reserved_bits_code && bits_code() != bits_code_32;
  }

  bool has_variable_block_size() const { return word_ >> blocking_shift & 1; }
  uint32_t block_size_code() const { return word_ >> block_size_shift & code_mask; }
  uint32_t rate_code() const { return word_ >> rate_shift & code_mask; }
  uint32_t assignment() const { return word_ >> assignment_shift & code_mask; }
  uint32_t bits_code() const { return word_ >> bits_shift & bits_code_mask; }
  int channels() const { return assignment() < first_stereo_assignment ? assignment() + 1 : 2; }

 private:
  static constexpr int blocking_shift = 16;
  static constexpr int block_size_shift = 12;
  static constexpr int rate_shift = 8;
  static constexpr int assignment_shift = 4;
  static constexpr int bits_shift = 1;
  static constexpr uint32_t code_mask = 0xF;
  static constexpr uint32_t bits_code_mask = 0x7;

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
