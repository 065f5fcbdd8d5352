/*
 * Finds frame headers and parses them. find_sync is the cheap filter, testing only four bytes;
 * parse_coded_header then reads the codes, the coded number, the block size and rate where the
 * codes announce them, and the CRC. These reads must keep that order, since earlier fields decide
 * which bytes follow. Running out of data is tested once, after the last read, so the header's
 * fields count only when the result is ZFLACD_OK.
 */
#include "flac/format.h"

#include <array>
#include <bit>
#include <cstring>

#include "common/fixed_point.h"
#include "vemo/flac.h"

namespace vemo::flac {
namespace {

// Zeros stand for the codes that are reserved or announce a field.
constexpr uint16_t zflacd_tbl_blk_size[16] = {0,   192, 576,  1152, 2304, 4608, 0,     0,
                                              256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
// Codes 12 to 15 have no initialiser and so are zero.
constexpr uint32_t zflacd_tbl_sample_rate[16] = {0,     88200, 176400, 192000, 8000,  16000,
                                                 22050, 24000, 32000,  44100,  48000, 96000};

// x^8 + x^2 + x + 1, most significant bit first.
constexpr uint8_t crc8_polynomial = 0x07;
constexpr uint8_t crc8_top_bit = 0x80;

// Each entry is the CRC of that single byte, so that crc8 needs one lookup per byte. Entry 1
// shifts up to 0x80 in seven steps, and the eighth drops that bit and leaves 0x07.
constexpr auto zflacd_tbl_crc8 = [] {
  std::array<uint8_t, 256> table{};
  for (size_t byte = 0; byte < table.size(); ++byte) {
    auto crc = static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint8_t>(crc << 1 ^ (crc & crc8_top_bit ? crc8_polynomial : 0));
    }
    table[byte] = crc;
  }
  return table;
}();

uint8_t crc8(Bytes bytes) {
  uint8_t crc = 0;
  for (const uint8_t byte : bytes) crc = zflacd_tbl_crc8[crc ^ byte];
  return crc;
}

// The form of UTF-8: a lead byte 0xxxxxxx alone, or 1...10 with as many ones as the number has bytes, and
// then continuation bytes 10xxxxxx; here up to 5 of them for 31 bits, or 6 for 36.
constexpr uint8_t single_byte_limit = 0x80;
constexpr uint8_t continuation_mask = 0xC0;
constexpr uint8_t continuation_tag = 0x80;
constexpr int continuation_bits = 6;
constexpr int lead_bits = 8;
constexpr int frame_number_continuations = 5;
constexpr int sample_number_continuations = 6;

// Bit 6 of a lead byte is not examined: the ones counted are those after the first two.
std::optional<uint64_t> read_coded_number(ByteReader& reader, int max_continuations) {
  const uint8_t first = reader.u8();
  if (first < single_byte_limit) return first;
  // The bytes C4 80 show the steps: C4 shifted left by 2 is 0x10, with no leading ones, so one
  // continuation follows. The low 5 bits of C4 are 4, and 4 << 6 | 0 makes 256.
  const int continuations = 1 + std::countl_one(static_cast<uint8_t>(first << 2));
  // This must precede the mask below: a lead byte of 0xFF counts 7 continuations, which would ask
  // for a mask of -1 bits.
  if (continuations > max_continuations) return std::nullopt;
  // Lead bits less the ones, less the zero after them.
  uint64_t number = first & low_mask(lead_bits - (continuations + 1) - 1);
  for (const uint8_t byte : reader.bytes(continuations)) {
    if ((byte & continuation_mask) != continuation_tag) return std::nullopt;
    number = number << continuation_bits | (byte & low_mask(continuation_bits));
  }
  return number;
}

std::optional<uint64_t> zflacd_bs_read_utf8_b32(ByteReader& reader) {
  return read_coded_number(reader, frame_number_continuations);
}
std::optional<uint64_t> zflacd_bs_read_utf8_b64(ByteReader& reader) {
  return read_coded_number(reader, sample_number_continuations);
}

constexpr uint32_t hz_per_khz = 1000;
constexpr uint32_t hz_per_ten_hz = 10;

uint32_t read_block_size(ByteReader& reader, uint32_t code) {
  switch (code) {
    // The addition is done in int, so the largest stored value, 255 here or 65535 below, gives 256
    // or 65536 and does not wrap.
    case FrameCodes::block_size_in_8_bits: return reader.u8() + 1;
    case FrameCodes::block_size_in_16_bits: return reader.u16be() + 1;
    default: return zflacd_tbl_blk_size[code];
  }
}

uint32_t read_sample_rate(ByteReader& reader, uint32_t code) {
  switch (code) {
    case FrameCodes::rate_in_khz: return reader.u8() * hz_per_khz;
    case FrameCodes::rate_in_hz: return reader.u16be();
    case FrameCodes::rate_in_tens_of_hz: return reader.u16be() * hz_per_ten_hz;
    default: return zflacd_tbl_sample_rate[code];
  }
}

}  // namespace

int parse_coded_header(Bytes bytes, CodedNumber number, CodedHeader& header) {
  ByteReader reader(bytes);
  header.codes = FrameCodes(reader.u32be());
  const std::optional<uint64_t> value =
      number == CodedNumber::frame ? zflacd_bs_read_utf8_b32(reader) : zflacd_bs_read_utf8_b64(reader);
  if (!value) return ZFLACD_INVALID;
  header.number = *value;
  header.block_size = read_block_size(reader, header.codes.block_size_code());
  header.sample_rate = read_sample_rate(reader, header.codes.rate_code());
  const uint8_t crc = reader.u8();
  if (!reader.ok()) return ZFLACD_CUT_SHORT;
  header.size = bytes.size() - reader.remaining();
  // The size includes the CRC byte, while the checksum covers only what stands before it.
  return crc8(bytes.first(header.size - 1)) == crc ? ZFLACD_OK : ZFLACD_BAD_CRC;
}

std::optional<size_t> find_sync(Bytes bytes, size_t from) {
  for (size_t offset = from; offset + FrameCodes::size <= bytes.size(); ++offset) {
    // Searches just the offsets at which four bytes still fit: of 10 bytes, the first 7. A sync
    // starts with 0xFF, so memchr may pass over everything else.
    const void* candidate = std::memchr(&bytes[offset], 0xFF, bytes.size() - FrameCodes::size + 1 - offset);
    if (!candidate) break;
    offset = static_cast<const uint8_t*>(candidate) - bytes.data();
    if (FrameCodes(load_be<uint32_t>(candidate)).is_sync()) return offset;
  }
  return std::nullopt;
}

}  // namespace vemo::flac
